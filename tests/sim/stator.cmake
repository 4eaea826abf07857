# Stator simulator: framing, parameters, commands and faults on virtual time;
# the stator-sim program in real time.
add_core_test(sim_stator_tests
    ${CMAKE_CURRENT_LIST_DIR}/stator/framing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/stator_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/stator_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/hardware_profile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/cli_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/screens_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/stator_sim_program_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stator/can_broadcast_test.cpp
    LIBS sim_stator)
add_dependencies(sim_stator_tests stator-sim)
target_compile_definitions(sim_stator_tests PRIVATE
    STATOR_SIM_PROGRAM="$<TARGET_FILE:stator-sim>")
