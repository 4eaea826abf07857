# "CAN Graph": decoding, recording and the window's engine, no widgets.
add_core_test(torvex_cangraph_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/can_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_recorder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_graph_test.cpp
    LIBS torvex_candata_core)

# A German locale for the decimal-point test, made here when the system has
# none installed (the test skips when localedef cannot make one either).
set(cangraph_locales ${CMAKE_CURRENT_BINARY_DIR}/locales)
add_custom_command(OUTPUT ${cangraph_locales}/stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${cangraph_locales}
    COMMAND sh -c "localedef -i de_DE -f UTF-8 '${cangraph_locales}/de_DE.UTF-8' >/dev/null 2>&1 || true"
    COMMAND ${CMAKE_COMMAND} -E touch ${cangraph_locales}/stamp
    VERBATIM)
add_custom_target(cangraph_locales DEPENDS ${cangraph_locales}/stamp)
add_dependencies(torvex_cangraph_core_tests cangraph_locales)
target_compile_definitions(torvex_cangraph_core_tests PRIVATE
    GERMAN_LOCALE_DIR="${cangraph_locales}")

# The window on the simulated adapter.
add_project_test(torvex_cangraph_ui_tests
    ${CMAKE_CURRENT_LIST_DIR}/can_graph_window_test.cpp
    LIBS torvex_cangraph_ui sim_stator Qt6::Test)
target_include_directories(torvex_cangraph_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)

# A look at the window with sixteen moving channels (not a test):
# xvfb-run -a build/bin/can_graph_shot shot.png
add_executable(can_graph_shot ${CMAKE_CURRENT_LIST_DIR}/can_graph_shot.cpp)
target_link_libraries(can_graph_shot PRIVATE torvex_cangraph_ui)
project_warnings(can_graph_shot)

# The window against another process on Qt's virtual CAN bus, in real time.
# The bus is one TCP port per machine: one test process at a time may use it.
add_executable(torvex_cangraph_bus_tests ${CMAKE_CURRENT_LIST_DIR}/can_graph_bus_test.cpp)
target_link_libraries(torvex_cangraph_bus_tests PRIVATE test_main torvex_cangraph_ui)
project_warnings(torvex_cangraph_bus_tests)
gtest_discover_tests(torvex_cangraph_bus_tests DISCOVERY_TIMEOUT 60
    PROPERTIES RESOURCE_LOCK virtualcan ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The window against the stator-sim program on the virtual bus, in real time.
add_executable(torvex_cangraph_sim_tests ${CMAKE_CURRENT_LIST_DIR}/can_graph_sim_test.cpp)
target_link_libraries(torvex_cangraph_sim_tests PRIVATE test_main torvex_cangraph_ui)
target_include_directories(torvex_cangraph_sim_tests PRIVATE ${CMAKE_SOURCE_DIR})
project_warnings(torvex_cangraph_sim_tests)
add_dependencies(torvex_cangraph_sim_tests stator-sim)
target_compile_definitions(torvex_cangraph_sim_tests PRIVATE
    STATOR_SIM_PROGRAM="$<TARGET_FILE:stator-sim>")
gtest_discover_tests(torvex_cangraph_sim_tests DISCOVERY_TIMEOUT 60
    PROPERTIES RESOURCE_LOCK virtualcan ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
