#!/usr/bin/env bash
# scripts/demo-flash.sh: its refusals of a wrong command line, and an unattended
# run against a chip that never answers reported as the failure it is.
# Usage: demo_flash_script_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
script="$1/scripts/demo-flash.sh"
build=$2
failures=0

# name | environment | arguments | exit code | text the output must hold
cases=(
    "no arguments|||2|usage:"
    "check-display with more||--check-display build|2|usage:"
    "an option for a build dir||-x|2|usage:"
    "unknown mode||$build --bogus|2|usage:"
    "a file after unattended||$build --unattended other.mhx|2|chipwright option expected, not 'other.mhx'"
    "no build||/nonexistent/build --unattended|2|missing: build first"
    "timeout not a number|DEMO_FLASH_TIMEOUT=soon|$build --unattended|2|DEMO_FLASH_TIMEOUT must be a number"
    "window without a display|DISPLAY= QT_QPA_PLATFORM=|$build|2|no display"
    "a silent chip|CHIP_ARGS=--silent DEMO_FLASH_TIMEOUT=20|$build --unattended -ATP=2|1|4096 of 4096 bytes differ"
)

for entry in "${cases[@]}"; do
    IFS='|' read -r name environment arguments expected_code expected_text <<<"$entry"
    # Word splitting wanted: the columns hold separate words.
    # shellcheck disable=SC2086
    output=$(env $environment "$script" $arguments 2>&1)
    code=$?
    if [[ $code -ne $expected_code ]]; then
        echo "FAIL $name: exit code $code, expected $expected_code"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    elif [[ "$output" != *"$expected_text"* ]]; then
        echo "FAIL $name: output lacks \"$expected_text\""
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
done
exit $((failures > 0))
