# The programmer's window on virtual time against the chip simulator, and the
# program itself against chip-sim over a pseudo-terminal.
if(TARGET chipwright_window AND TARGET sim_chip)
    file(GLOB window_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/window/*.cpp)
    add_project_test(chipwright_window_tests ${window_test_sources}
        LIBS chipwright_window sim_chip)
    target_compile_definitions(chipwright_window_tests PRIVATE
        CHIPWRIGHT_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    add_dependencies(chipwright_window_tests chipwright chip-sim)
endif()
