#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, starting from its seeds in
# fuzz/corpus/<target>/. New inputs go to BUILD_DIR/corpus/<target>/, crashes
# to BUILD_DIR/crashes/; the seeds in the repository are never changed.
# Usage: scripts/run-fuzz.sh [BUILD_DIR] [SECONDS_EACH]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build-fuzz}" && pwd)
seconds=${2:-20}

targets=(reply_parser_fuzz command_line_fuzz ini_file_fuzz chip_id_fuzz trace_format_fuzz
         screen_scanner_fuzz can_decoder_fuzz multimeter_reply_fuzz srecord_fuzz reblock_fuzz)
# Qt and fontconfig are not linked by these targets; every leak is ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

mkdir -p "$build/crashes"
# Scratch files of the targets (the settings reader works on a real file).
export TMPDIR="$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    mkdir -p "$work"
    echo "run-fuzz: $target for ${seconds}s"
    "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
        "$work" "fuzz/corpus/$target" 2>"$build/$target.log" ||
        { tail -40 "$build/$target.log" >&2; echo "run-fuzz: $target failed" >&2; exit 1; }
    grep -E '^stat::number_of_executed_units' "$build/$target.log" | sed "s/^/  /"
done
