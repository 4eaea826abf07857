#!/usr/bin/env bash
# Flashes the sample firmware into the chip simulator with chipwright, the chip on a
# pseudo-terminal as COM1 (device 8, ZX-K3, the programmer's default).
#   scripts/demo-flash.sh --check-display            only check that a window can be shown
#   scripts/demo-flash.sh BUILD_DIR                  chipwright in its window, the sample
#                                                    firmware loaded; the user connects
#   scripts/demo-flash.sh BUILD_DIR --unattended [OPTIONS]
#       chipwright 1 -D8 -E<result> -Q OPTIONS sample-firmware.mhx without a window, then
#       the simulator's flash compared with the file; exit 0 only when the result code
#       is 0 and every byte of the file is in flash
# CHIP_ARGS adds options of chip-sim's own, e.g. CHIP_ARGS="--refuse-record 3";
# DEMO_FLASH_TIMEOUT (seconds, default 120) ends an unattended run that hangs.
set -euo pipefail

COM=1
DEVICE=8
LINK_TIMEOUT_S=10    # chip-sim start until its terminal link exists
# An unattended run of the sample takes seconds; one that takes this long is hung.
RUN_TIMEOUT_S=${DEMO_FLASH_TIMEOUT:-120}
FIRMWARE=sample-firmware.mhx

fail() {
    echo "demo-flash: $*" >&2
    exit 2
}

usage() {
    echo "usage: scripts/demo-flash.sh --check-display | BUILD_DIR [--unattended [chipwright options]]" >&2
    exit 2
}

check_display() {
    [[ -n "${QT_QPA_PLATFORM:-}" ]] && return 0
    if [[ -z "${DISPLAY:-}" ]]; then
        cat >&2 <<'MSG'
demo-flash: no display (DISPLAY is not set), so chipwright cannot open its window.
            Run it on a virtual X server (xvfb-run -a make demo-flash), or without a
            window: scripts/demo-flash.sh build --unattended
MSG
        exit 2
    fi
    if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
        fail "cannot reach the X display '$DISPLAY'; check DISPLAY and xauth, or run: xvfb-run -a make demo-flash"
    fi
}

# What a result code of an unattended run means.
code_meaning() {
    case "$1" in
        0) echo "success" ;;
        1) echo "file name without .mhx" ;;
        2) echo "erase failed" ;;
        3) echo "programming failed" ;;
        4) echo "aborted, or ended before a result" ;;
        5) echo "file not found" ;;
        6) echo "no reply from the chip" ;;
        7) echo "command not accepted" ;;
        8) echo "transfer failed" ;;
        *) echo "unknown code" ;;
    esac
}

[[ $# -ge 1 ]] || usage
if [[ "$1" == --check-display ]]; then
    [[ $# -eq 1 ]] || usage
    check_display
    exit 0
fi
[[ "$1" == -* ]] && usage
build_dir=$1
shift
unattended=0
if [[ $# -gt 0 ]]; then
    [[ "$1" == --unattended ]] || usage
    unattended=1
    shift
fi
# Options for chipwright only in the unattended run; none may pose as the file.
for option in "$@"; do
    [[ "$option" == -* ]] || fail "chipwright option expected, not '$option'"
done
[[ "$RUN_TIMEOUT_S" =~ ^[1-9][0-9]*$ ]] || fail "DEMO_FLASH_TIMEOUT must be a number of seconds"
((unattended)) || check_display

bin="$build_dir/bin"
sim="$bin/chip-sim"
program="$bin/flash/chipwright"
data="$bin/demo-flash-data"
firmware="$(cd "$bin/flash" 2>/dev/null && pwd)/$FIRMWARE" || true
for file in "$sim" "$program" "$data"; do
    [[ -x "$file" ]] || fail "$file missing: build first (make demo-flash does)"
done
[[ -f "$firmware" && -f "$bin/flash/brlfbus4.bin" ]] ||
    fail "sample firmware or loader images missing in $bin/flash: build the target demo_flash_data"

# A private directory, so no other user can plant a link where ours goes.
work=$(mktemp -d "${TMPDIR:-/tmp}/chip-demo.XXXXXX")
link="$work/chip"
dump="$work/flash.bin"
sim_pid=

stop_sim() {
    if [[ -n "$sim_pid" ]] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    sim_pid=
}
cleanup() {
    stop_sim
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Word splitting of CHIP_ARGS is wanted: it holds separate options.
# shellcheck disable=SC2086
"$sim" --port "$link" --paced --device "$DEVICE" ${CHIP_ARGS:-} --log "$work/chip.log" \
    --dump "$dump" >/dev/null &
sim_pid=$!

for ((i = 0; i < LINK_TIMEOUT_S * 10; i++)); do
    [[ -e "$link" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || fail "chip-sim ended before its terminal was ready"
    sleep 0.1
done
[[ -e "$link" ]] || fail "chip-sim made no terminal at $link within ${LINK_TIMEOUT_S} s"
echo "demo-flash: chip simulator (device $DEVICE, ZX-K3) on $(readlink "$link") as COM$COM"

if ((!unattended)); then
    echo "demo-flash: sample firmware $firmware"
    echo "demo-flash: press Connect, then see README, \"Flash demo\"; the chip's log: $work/chip.log"
    status=0
    COMPORTS="$COM=$link" "$program" -D"$DEVICE" "$@" "$firmware" || status=$?
    echo "demo-flash: chipwright ended (exit code $status); stopping the simulator"
    exit "$status"
fi

result="$work/result.txt"
status=0
COMPORTS="$COM=$link" timeout "$RUN_TIMEOUT_S" \
    "$program" "$COM" -D"$DEVICE" -E"$result" -Q "$@" "$firmware" || status=$?
stop_sim  # writes the dump
[[ $status -eq 124 ]] && echo "demo-flash: chipwright did not end within ${RUN_TIMEOUT_S} s; stopped"

code=
[[ -f "$result" ]] && code=$(sed -n 's/^code=\([0-9]*\).*/\1/p' "$result" | head -n 1)
if [[ -z "$code" ]]; then
    echo "demo-flash: chipwright left no result code (exit code $status)"
    code=none
else
    echo "demo-flash: result code $code ($(code_meaning "$code"))"
fi
compared=0
if [[ -f "$dump" ]]; then
    if "$data" compare "$dump" "$firmware" "$DEVICE" | sed 's/^/demo-flash: flash: /'; then
        compared=1
    fi
else
    echo "demo-flash: chip-sim wrote no flash dump"
fi
if [[ -s "$work/chip.log" ]]; then
    echo "demo-flash: the chip's last requests:"
    tail -n 5 "$work/chip.log" | sed 's/^/    /'
else
    echo "demo-flash: the chip received no request"
fi
[[ "$code" == 0 && $compared -eq 1 ]] && exit 0
exit 1
