# "CAN Graph": decoding, recording and the window's engine (no widgets) ...
target_sources(torvex_candata_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/can_decoder.h ${CMAKE_CURRENT_LIST_DIR}/can_decoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_recorder.h ${CMAKE_CURRENT_LIST_DIR}/can_recorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_graph.h ${CMAKE_CURRENT_LIST_DIR}/can_graph.cpp
)

# ... and the window, "CAN Graph".
add_library(torvex_cangraph_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/can_graph_window.h ${CMAKE_CURRENT_LIST_DIR}/can_graph_window.cpp
)
target_link_libraries(torvex_cangraph_ui PUBLIC torvex_candata_core torvex_link_ui platform_gui
    Qt6::Widgets)
project_warnings(torvex_cangraph_ui)
