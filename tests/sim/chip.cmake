if(TARGET sim_chip)
    add_project_test(sim_chip_tests
        ${CMAKE_CURRENT_LIST_DIR}/chip/chip_test_link.h
        ${CMAKE_CURRENT_LIST_DIR}/chip/chip_options_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/chip/chip_memory_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/chip/byte_command_rom_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/chip/packet_rom_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/chip/chip_simulator_test.cpp
        ${CMAKE_CURRENT_LIST_DIR}/chip/chip_sim_program_test.cpp
        LIBS sim_chip)
    # The program itself over a pseudo-terminal.
    add_dependencies(sim_chip_tests chip-sim)
    target_compile_definitions(sim_chip_tests PRIVATE CHIP_SIM="$<TARGET_FILE:chip-sim>")
endif()
