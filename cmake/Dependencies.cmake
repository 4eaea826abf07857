find_package(Qt6 6.4 REQUIRED COMPONENTS Core Widgets PrintSupport SerialPort SerialBus Test)
find_package(QCustomPlotQt6 REQUIRED)
find_path(SIMPLEINI_INCLUDE_DIR SimpleIni.h REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
# The service password's hash (argon2id).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
