#!/usr/bin/env bash
# clang-tidy over every source of ours in the compile database of a build.
# Usage: scripts/run-tidy.sh [BUILD_DIR] [JOBS]   (BUILD_DIR must be built:
# the moc headers it generates are part of what the sources include)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-2}
tidy=${CLANG_TIDY:-clang-tidy}

db="$build/compile_commands.json"
[[ -f $db ]] || { echo "run-tidy: no $db; configure and build $build first" >&2; exit 1; }

# Only files the build compiles: a source outside every target has no flags.
mapfile -t files < <(git ls-files '*.cpp' | while read -r f; do
    grep -q "\"file\": \"$PWD/$f\"" "$db" && echo "$f"
done)
echo "run-tidy: ${#files[@]} files, $jobs at a time"
printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -I{} "$tidy" -p "$build" --quiet {} 2> >(grep -v ' warnings generated\.$' >&2)
