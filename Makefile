# The two commands of the README, and a few helpers:
#   make test    install what is missing, build, run the whole test suite
#   make demo    install what is missing, build, run torvexconfig against the
#                stator simulator on a pseudo-terminal (needs a display)
#   make demo-flash  chipwright with the sample firmware against the chip simulator
#                (needs a display); make demo-flash-unattended runs it without one
#   make build   configure and build everything into build/
#   make bench   build and run the benchmarks
#   make install install into PREFIX (default /usr/local; DESTDIR is honoured)
#   make clean   remove the build trees
# The gates CI runs after the tests (make check runs them all):
#   make check-format  every C++ file as clang-format writes it (make format applies it)
#   make test-names    no test named by the raw bytes of its parameter
#   make tidy          clang-tidy over every source in build/
#   make asan          the whole test suite built with ASan + UBSan, in build-asan/
#   make fuzz-short    every fuzz target for FUZZ_SHORT seconds, built in build-fuzz/
#   make fuzz          every fuzz target for FUZZ_SECONDS seconds

BUILD_DIR  ?= build
ASAN_DIR   ?= build-asan
FUZZ_DIR   ?= build-fuzz
BUILD_TYPE ?= Release
JOBS       ?= 2
PREFIX     ?= /usr/local
# Per test, in seconds: far above any test's normal run, so only a hang trips it.
TEST_TIMEOUT ?= 300
# Sanitized code runs several times slower; only a hang should trip this either.
ASAN_TEST_TIMEOUT ?= 900
FUZZ_SHORT   ?= 20
FUZZ_SECONDS ?= 300

CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

# Any sanitizer report ends the program with an error, leaks included;
# .ci/lsan.supp is where a leak of a library that is not ours would be named.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
           UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
           LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp:print_suppressions=0

.PHONY: test demo demo-flash demo-flash-unattended build bench install clean deps configure \
        check format check-format test-names tidy asan fuzz fuzz-short fuzz-build

deps:
	scripts/install-deps.sh

configure: deps
	$(CMAKE_CONFIGURE)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen \
	    ctest --output-on-failure --timeout $(TEST_TIMEOUT) -j$(JOBS)

# Packages first: they bring xvfb-run, which the message without a display names.
demo: deps
	scripts/demo.sh --check-display
	$(CMAKE_CONFIGURE)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target torvexconfig torvexconfig_help stator-sim
	scripts/demo.sh $(BUILD_DIR)

DEMO_FLASH_TARGETS = chipwright chip-sim demo_flash_data

demo-flash: deps
	scripts/demo-flash.sh --check-display
	$(CMAKE_CONFIGURE)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(DEMO_FLASH_TARGETS)
	scripts/demo-flash.sh $(BUILD_DIR)

demo-flash-unattended: deps
	$(CMAKE_CONFIGURE)
	cmake --build $(BUILD_DIR) -j$(JOBS) --target $(DEMO_FLASH_TARGETS)
	scripts/demo-flash.sh $(BUILD_DIR) --unattended

bench: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target torvex_bench
	$(BUILD_DIR)/bin/torvex_bench

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

check: check-format test-names tidy asan fuzz-short

format:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i

check-format: deps
	scripts/check-format.sh

test-names: build
	scripts/check-test-names.sh $(BUILD_DIR)

tidy: build
	scripts/run-tidy.sh $(BUILD_DIR) $(JOBS)

# Benchmarks left out: the sanitizers would only slow down what the tests run.
asan: deps
	cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DTORVEX_SANITIZE=ON -DTORVEX_BUILD_BENCH=OFF
	$(ASAN_ENV) cmake --build $(ASAN_DIR) -j$(JOBS)
	cd $(ASAN_DIR) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen \
	    ctest --output-on-failure --timeout $(ASAN_TEST_TIMEOUT) -j$(JOBS)

# Only the fuzz targets and the libraries they link are built.
fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DTORVEX_FUZZ=ON \
	    -DTORVEX_BUILD_TESTS=OFF -DTORVEX_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzz_targets

fuzz-short: fuzz-build
	scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SHORT)

fuzz: fuzz-build
	scripts/run-fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)
