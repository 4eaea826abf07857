# Programmer core: tables, decoders, formats (no port, no widgets).
add_project_test(chipwright_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/core/text_utils_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/device_table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/chip_id_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/packets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core/trace_result_test.cpp
    LIBS chipwright_core)
