add_project_test(torvex_link_tests
    ${CMAKE_CURRENT_LIST_DIR}/link/protocol_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/com_setup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/start_dialog_test.cpp
    LIBS torvex_link sim_stator)
target_include_directories(torvex_link_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

add_project_test(torvex_mainwindow_tests
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/main_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/startup_test.cpp
    LIBS torvex_mainwindow sim_stator)
target_include_directories(torvex_mainwindow_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
