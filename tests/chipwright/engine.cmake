# Link primitives and boot-ROM engine on virtual time.
file(GLOB engine_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/engine/*.cpp)
set(engine_test_libs chipwright_core)
if(TARGET sim_chip)
    list(APPEND engine_test_libs sim_chip)
endif()
add_project_test(chipwright_engine_tests ${engine_test_sources} LIBS ${engine_test_libs})
