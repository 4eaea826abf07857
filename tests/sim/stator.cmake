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

# stator-sim on virtualcan, heard by this process. virtualcan's server takes a
# fixed loopback port: every test that uses it holds the "virtualcan" lock.
add_executable(sim_stator_can_tests ${CMAKE_CURRENT_LIST_DIR}/stator/stator_sim_can_test.cpp)
target_link_libraries(sim_stator_can_tests PRIVATE test_main_core platform)
project_warnings(sim_stator_can_tests)
add_dependencies(sim_stator_can_tests stator-sim)
target_compile_definitions(sim_stator_can_tests PRIVATE
    STATOR_SIM_PROGRAM="$<TARGET_FILE:stator-sim>")
gtest_discover_tests(sim_stator_can_tests DISCOVERY_TIMEOUT 60
    PROPERTIES RESOURCE_LOCK virtualcan)
