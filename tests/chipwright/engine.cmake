# Link primitives and boot-ROM engine on virtual time.
file(GLOB engine_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/engine/*.cpp)
list(REMOVE_ITEM engine_test_sources ${CMAKE_CURRENT_LIST_DIR}/engine/long_transfer_test.cpp)
set(engine_test_libs chipwright_core)
if(TARGET sim_chip)
    list(APPEND engine_test_libs sim_chip)
endif()
add_project_test(chipwright_engine_tests ${engine_test_sources} LIBS ${engine_test_libs})

# Minutes-long downloads on virtual time; the engine and the chip need no widgets.
if(TARGET sim_chip)
    add_core_test(chipwright_long_transfer_tests ${CMAKE_CURRENT_LIST_DIR}/engine/long_transfer_test.cpp
        LIBS chipwright_core sim_chip)
endif()
