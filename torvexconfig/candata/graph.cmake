# "CAN Graph": decoding, recording and the window's engine (no widgets) ...
target_sources(torvex_candata_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/can_decoder.h ${CMAKE_CURRENT_LIST_DIR}/can_decoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_recorder.h ${CMAKE_CURRENT_LIST_DIR}/can_recorder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/can_graph.h ${CMAKE_CURRENT_LIST_DIR}/can_graph.cpp
)
