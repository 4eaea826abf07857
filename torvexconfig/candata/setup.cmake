# "CAN setup": its file and engine in the core library, its window above it.
target_sources(torvex_candata_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/can_options_file.h ${CMAKE_CURRENT_LIST_DIR}/can_options_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_setup.h ${CMAKE_CURRENT_LIST_DIR}/can_setup.cpp
)

add_library(torvex_cansetup_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/can_setup_window.h ${CMAKE_CURRENT_LIST_DIR}/can_setup_window.cpp
)
target_link_libraries(torvex_cansetup_ui PUBLIC torvex_candata_core torvex_parameters_ui
    torvex_link_ui platform_gui Qt6::Widgets)
project_warnings(torvex_cansetup_ui)
