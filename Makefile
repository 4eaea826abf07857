# The two commands of the README, and a few helpers:
#   make test   install what is missing, build, run the whole test suite
#   make demo   install what is missing, build, run torvexconfig against the
#               stator simulator on a pseudo-terminal (needs a display)
#   make build  configure and build everything into build/
#   make bench  build and run the benchmarks
#   make clean  remove build/

BUILD_DIR  ?= build
BUILD_TYPE ?= Release
JOBS       ?= 2
# Per test, in seconds: far above any test's normal run, so only a hang trips it.
TEST_TIMEOUT ?= 300

CMAKE_CONFIGURE = cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

.PHONY: test demo build bench clean deps configure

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

bench: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) --target torvex_bench
	$(BUILD_DIR)/bin/torvex_bench

clean:
	rm -rf $(BUILD_DIR)
