# The service password, no widgets.
add_core_test(torvex_service_password_tests
    ${CMAKE_CURRENT_LIST_DIR}/service_password_test.cpp
    LIBS torvex_service_core)

# The service terminal from the main window's menu, on the simulated stator.
add_project_test(torvex_terminal_tests
    ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
    LIBS torvex_mainwindow_ui torvex_service_ui sim_stator Qt6::Test)
target_include_directories(torvex_terminal_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
# The real program with the terminal open against stator-sim, for a screenshot.
add_executable(torvex_terminal_shot ${CMAKE_CURRENT_LIST_DIR}/terminal_shot.cpp)
target_link_libraries(torvex_terminal_shot PRIVATE torvex_mainwindow_ui torvex_service_ui)
project_warnings(torvex_terminal_shot)
