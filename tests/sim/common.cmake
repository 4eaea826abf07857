# What the simulators share: option tables, line noise, byte traces, line pacing, the
# pseudo-terminal host (real time); both programs as processes for what
# they do alike (signals, help, errors, traces).
add_core_test(sim_common_tests
    ${CMAKE_CURRENT_LIST_DIR}/common/option_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/line_noise_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/byte_trace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/paced_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/common/pty_host_test.cpp
    LIBS sim_common)

add_core_test(sim_programs_tests
    ${CMAKE_CURRENT_LIST_DIR}/common/sim_programs_test.cpp
    LIBS platform)
add_dependencies(sim_programs_tests stator-sim chip-sim dmm-sim)
target_compile_definitions(sim_programs_tests PRIVATE
    STATOR_SIM_PROGRAM="$<TARGET_FILE:stator-sim>" CHIP_SIM="$<TARGET_FILE:chip-sim>"
    DMM_SIM="$<TARGET_FILE:dmm-sim>")
