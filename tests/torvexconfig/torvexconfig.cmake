# Engine side, no widgets: protocol, exchange, the stator connection.
add_core_test(torvex_link_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/link/protocol_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/stator_connection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/link_setup_test.cpp
    LIBS torvex_link_core sim_stator)
target_include_directories(torvex_link_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The parameter engines on the simulated stator, no widgets.
add_core_test(torvex_parameters_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/parameters/read_all_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parameters/field_filling_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parameters/writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parameters/parameter_files_test.cpp
    LIBS torvex_parameters_core sim_stator)
target_include_directories(torvex_parameters_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The factory defaults as they are copied beside the program.
add_dependencies(torvex_parameters_core_tests torvexconfig_defaults)
target_compile_definitions(torvex_parameters_core_tests PRIVATE
    SHIPPED_DEFAULTS="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/defaultConf.ini")

# The parameter panels: widgets bound to the form, on the simulated stator.
add_project_test(torvex_parameters_ui_tests
    ${CMAKE_CURRENT_LIST_DIR}/parameters/panels_test.cpp
    LIBS torvex_parameters_ui torvex_mainwindow_ui sim_stator Qt6::Test)
target_include_directories(torvex_parameters_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

add_project_test(torvex_link_tests
    ${CMAKE_CURRENT_LIST_DIR}/link/com_setup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link/start_dialog_test.cpp
    LIBS torvex_link_ui sim_stator Qt6::Test)
target_include_directories(torvex_link_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

add_project_test(torvex_mainwindow_tests
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/main_window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/startup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/named_controls_test.cpp
    LIBS torvex_mainwindow_ui sim_stator)
target_include_directories(torvex_mainwindow_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The stator's commands from the main window and the speed sensor window.
add_project_test(torvex_commands_tests
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow/command_menu_test.cpp
    LIBS torvex_mainwindow_ui sim_stator)
target_include_directories(torvex_commands_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The speed sensor window and the range question over the main window, for a screenshot.
add_executable(torvex_command_shot ${CMAKE_CURRENT_LIST_DIR}/mainwindow/command_shot.cpp)
target_link_libraries(torvex_command_shot PRIVATE torvex_mainwindow_ui sim_stator)
target_include_directories(torvex_command_shot PRIVATE ${CMAKE_CURRENT_LIST_DIR})
project_warnings(torvex_command_shot)

# The program's life as a process: the real program, scripted, against
# stator-sim on a pseudo-terminal, in real time.
add_executable(torvexconfig_life_driver ${CMAKE_CURRENT_LIST_DIR}/mainwindow/life_driver.cpp)
target_link_libraries(torvexconfig_life_driver PRIVATE torvex_mainwindow_ui)
project_warnings(torvexconfig_life_driver)
add_project_test(torvex_life_tests ${CMAKE_CURRENT_LIST_DIR}/mainwindow/life_test.cpp
    LIBS platform)
add_dependencies(torvex_life_tests torvexconfig_life_driver stator-sim torvexconfig_help)
target_compile_definitions(torvex_life_tests PRIVATE
    LIFE_DRIVER="$<TARGET_FILE:torvexconfig_life_driver>"
    STATOR_SIM="$<TARGET_FILE:stator-sim>")

# The monitoring engines on the simulated stator, no widgets.
add_core_test(torvex_monitor_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/monitor/status_word_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor/status_monitor_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor/fast_poll_test.cpp
    LIBS torvex_monitor_core sim_stator)
target_include_directories(torvex_monitor_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The monitoring windows and the main window's live panel on the simulated stator.
add_project_test(torvex_monitor_ui_tests
    ${CMAKE_CURRENT_LIST_DIR}/monitor/windows_test.cpp
    LIBS torvex_mainwindow_ui torvex_monitor_ui sim_stator)
target_include_directories(torvex_monitor_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The stator screen reader on bytes and on the simulated stator's screens.
add_core_test(torvex_screen_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/screen/screen_scanner_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen/screen_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen/screen_reader_sim_test.cpp
    LIBS torvex_screen_core sim_stator)
target_include_directories(torvex_screen_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The main window reading the simulated stator's screens.
add_project_test(torvex_screen_ui_tests
    ${CMAKE_CURRENT_LIST_DIR}/screen/main_window_screens_test.cpp
    LIBS torvex_mainwindow_ui sim_stator)
target_include_directories(torvex_screen_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# CAN data acquisition: the set-up and the graph, each with its own list.
include(${CMAKE_CURRENT_LIST_DIR}/candata/setup_tests.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/candata/graph_tests.cmake OPTIONAL)

# The rotor read with the status poll running, no widgets; its window in the program.
add_core_test(torvex_rotor_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/parameters/rotor_read_test.cpp
    LIBS torvex_monitor_core sim_stator)
target_include_directories(torvex_rotor_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_project_test(torvex_rotor_ui_tests
    ${CMAKE_CURRENT_LIST_DIR}/parameters/rotor_window_test.cpp
    LIBS torvex_mainwindow_ui sim_stator)
target_include_directories(torvex_rotor_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The production test's multimeter reply, no widgets.
add_core_test(torvex_service_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/service/multimeter_reply_test.cpp
    LIBS torvex_service_core)

# The production test's procedures and result file on the simulated stator and
# multimeter, no widgets.
add_core_test(torvex_production_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/service/production_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/service/production_form_test.cpp
    LIBS torvex_service_core sim_dmm sim_stator Qt6::Core)
target_include_directories(torvex_production_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

# The "Keithley" window from the "COM-Test" menu, on the simulated stator and
# multimeter; and the window after a measurement, for a screenshot.
add_project_test(torvex_production_tests
    ${CMAKE_CURRENT_LIST_DIR}/service/production_window_test.cpp
    LIBS torvex_mainwindow_ui torvex_service_ui sim_dmm sim_stator Qt6::Test)
target_include_directories(torvex_production_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
add_executable(torvex_production_shot ${CMAKE_CURRENT_LIST_DIR}/service/production_shot.cpp)
target_link_libraries(torvex_production_shot PRIVATE torvex_mainwindow_ui torvex_service_ui sim_dmm
    sim_stator)
target_include_directories(torvex_production_shot PRIVATE ${CMAKE_CURRENT_LIST_DIR})
project_warnings(torvex_production_shot)

# The command simulator window from the main window's menu, on the simulated stator.
add_project_test(torvex_simulate_tests
    ${CMAKE_CURRENT_LIST_DIR}/service/simulate_test.cpp
    LIBS torvex_mainwindow_ui torvex_service_ui sim_stator)
target_include_directories(torvex_simulate_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The simulator window beside the main window, for a screenshot.
add_executable(torvex_simulate_shot ${CMAKE_CURRENT_LIST_DIR}/service/simulate_shot.cpp)
target_link_libraries(torvex_simulate_shot PRIVATE torvex_mainwindow_ui torvex_service_ui sim_stator)
target_include_directories(torvex_simulate_shot PRIVATE ${CMAKE_CURRENT_LIST_DIR})
project_warnings(torvex_simulate_shot)

# The service terminal and its password.
include(${CMAKE_CURRENT_LIST_DIR}/service/terminal_tests.cmake OPTIONAL)
