add_project_test(platform_tests
    ${CMAKE_CURRENT_LIST_DIR}/runtime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sim_serial_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ini_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/com_map_test.cpp
    LIBS platform)
# The real-time plot on QCustomPlot.
add_project_test(platform_gui_tests
    ${CMAKE_CURRENT_LIST_DIR}/time_plot_test.cpp
    LIBS platform_gui Qt6::Test)
