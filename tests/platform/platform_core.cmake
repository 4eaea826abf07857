# Runtime contract (both runtimes), real serial port over a pseudo-terminal,
# CAN over Qt's virtual bus: Qt Core only.
add_core_test(platform_core_tests
    ${CMAKE_CURRENT_LIST_DIR}/runtime_contract_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_serial_port_test.cpp
    LIBS platform)
