# "CAN setup": its file and engine without widgets, then its window.
add_core_test(torvex_cansetup_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/can_setup_test.cpp
    LIBS torvex_candata_core Qt6::Core)
target_include_directories(torvex_cansetup_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})

add_project_test(torvex_cansetup_ui_tests
    ${CMAKE_CURRENT_LIST_DIR}/can_setup_window_test.cpp
    LIBS torvex_cansetup_ui sim_stator Qt6::Test)
target_include_directories(torvex_cansetup_ui_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/..)

# The window filled with presets, shown for a screenshot.
add_executable(torvex_cansetup_shot ${CMAKE_CURRENT_LIST_DIR}/can_setup_shot.cpp)
target_link_libraries(torvex_cansetup_shot PRIVATE torvex_cansetup_ui sim_stator)
target_include_directories(torvex_cansetup_shot PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_CURRENT_LIST_DIR}/..)
project_warnings(torvex_cansetup_shot)
