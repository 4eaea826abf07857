# The service password, no widgets.
add_core_test(torvex_service_password_tests
    ${CMAKE_CURRENT_LIST_DIR}/service_password_test.cpp
    LIBS torvex_service_core)

# The service terminal from the main window's menu, on the simulated stator.
add_project_test(torvex_terminal_tests
    ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
    LIBS torvex_mainwindow_ui torvex_service_ui sim_stator Qt6::Test)
target_include_directories(torvex_terminal_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
