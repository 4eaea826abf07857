# Multimeter simulator: SCPI subset, readings, channel routing to the stator
# and faults on virtual time; the dmm-sim program in real time.
add_core_test(sim_dmm_tests
    ${CMAKE_CURRENT_LIST_DIR}/dmm/scpi_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dmm/dmm_sim_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dmm/stator_wiring_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dmm/cli_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dmm/dmm_sim_program_test.cpp
    LIBS sim_dmm torvex_service_core)
add_dependencies(sim_dmm_tests dmm-sim)
target_compile_definitions(sim_dmm_tests PRIVATE DMM_SIM_PROGRAM="$<TARGET_FILE:dmm-sim>")
