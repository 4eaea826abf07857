# Chip simulator: boot ROMs, flash loader, memory and faults on virtual time; the chip-sim
# program over a pseudo-terminal in real time.
add_core_test(sim_chip_tests
    ${CMAKE_CURRENT_LIST_DIR}/chip/chip_test_link.h
    ${CMAKE_CURRENT_LIST_DIR}/chip/chip_options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/chip_memory_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/byte_command_rom_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/packet_rom_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/chip_simulator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/chip_sim_program_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/flash_loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chip/loader_image_test.cpp
    LIBS sim_chip)
add_dependencies(sim_chip_tests chip-sim)
target_compile_definitions(sim_chip_tests PRIVATE CHIP_SIM="$<TARGET_FILE:chip-sim>")
