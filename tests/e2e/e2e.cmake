# End-to-end: the simulator programs over real pseudo-terminals, in real time.
if(TARGET stator-sim)
    add_project_test(e2e_tests ${CMAKE_CURRENT_LIST_DIR}/stator_pty_test.cpp LIBS platform)
    add_dependencies(e2e_tests stator-sim)
    target_compile_definitions(e2e_tests PRIVATE STATOR_SIM="$<TARGET_FILE:stator-sim>")
endif()
