#!/usr/bin/env bash
# Fails when a test name shows a parameter as raw bytes ("184-byte object <18-D8 ...>"),
# which is what GoogleTest prints for a parameter type without a PrintTo (CTest
# names parameterised tests with "# GetParam() = <printed parameter>"): such a
# name says nothing about the case that failed.
# Usage: scripts/check-test-names.sh [BUILD_DIR]   (a built tree)
set -euo pipefail
build=${1:-build}
names=$(cd "$build" && ctest -N)
unreadable=$(grep -- '-byte object <' <<<"$names" || true)
if [[ -n $unreadable ]]; then
    echo "check-test-names: $(wc -l <<<"$unreadable") tests named by raw bytes;" \
        "give each parameter type a PrintTo:" >&2
    sed -E 's/^ *Test +#[0-9]+: //' <<<"$unreadable" | cut -c1-160 >&2
    exit 1
fi
echo "check-test-names: $(grep -c 'Test *#' <<<"$names") test names readable"
