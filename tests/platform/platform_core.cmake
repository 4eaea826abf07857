# Runtime contract (both runtimes), real serial port over a pseudo-terminal, the
# plot's point store: Qt Core only.
add_core_test(platform_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/runtime_contract_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_serial_port_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/plot_series_test.cpp
    LIBS platform)

# CAN over Qt's virtual bus. The bus is one TCP port per machine, served by
# whichever process came first: one test process at a time may use it.
add_executable(platform_can_tests ${CMAKE_CURRENT_LIST_DIR}/qt_can_adapter_test.cpp)
target_link_libraries(platform_can_tests PRIVATE test_main_core platform)
project_warnings(platform_can_tests)
gtest_discover_tests(platform_can_tests DISCOVERY_TIMEOUT 60 PROPERTIES RESOURCE_LOCK virtualcan)
