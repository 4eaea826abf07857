#!/usr/bin/env bash
# Runs torvexconfig in a window against the stator simulator on a pseudo-terminal,
# the stator's CAN messages on the simulated bus virtualcan:can0.
#   scripts/demo.sh --check-display   only check that a window can be shown
#   scripts/demo.sh BUILD_DIR [ARGS]  run the built programs; ARGS go to torvexconfig
# STATOR_HARDWARE=CODE picks the simulated stator's build (stator-sim --help lists some);
# STATOR_ARGS adds options of stator-sim's own, e.g. STATOR_ARGS="--alarm torque-max".
set -euo pipefail

SERIAL_NO=4711
HARDWARE=${STATOR_HARDWARE:-1000001}
COM=1
CAN_DEVICE=virtualcan:can0
LINK_TIMEOUT_S=10  # stator-sim start until its terminal link exists

fail() {
    echo "demo: $*" >&2
    exit 1
}

check_display() {
    # A platform chosen by hand (e.g. QT_QPA_PLATFORM=vnc) is the user's business.
    [[ -n "${QT_QPA_PLATFORM:-}" ]] && return 0
    if [[ -z "${DISPLAY:-}" ]]; then
        cat >&2 <<'MSG'
demo: no display (DISPLAY is not set), so torvexconfig cannot open its window.
      On a machine without a screen, run the demo on a virtual X server:
          xvfb-run -a make demo
MSG
        exit 2
    fi
    if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
        fail "cannot reach the X display '$DISPLAY'; check DISPLAY and xauth, or run: xvfb-run -a make demo"
    fi
}

if [[ "${1:-}" == --check-display ]]; then
    check_display
    exit 0
fi

build_dir=${1:?usage: scripts/demo.sh --check-display | BUILD_DIR [torvexconfig arguments]}
shift
check_display
sim="$build_dir/bin/stator-sim"
program="$build_dir/bin/torvexconfig"
[[ -x "$sim" && -x "$program" ]] || fail "build the programs first (make demo does)"

# A private directory, so no other user can plant a link where ours goes.
work=$(mktemp -d "${TMPDIR:-/tmp}/torvex-demo.XXXXXX")
link="$work/stator"
sim_pid=

cleanup() {
    if [[ -n "$sim_pid" ]] && kill -0 "$sim_pid" 2>/dev/null; then
        kill -TERM "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
# The simulator goes with the demo, however the demo ends.
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# Word splitting of STATOR_ARGS is wanted: it holds separate options.
# shellcheck disable=SC2086
"$sim" --port "$link" --paced --serial "$SERIAL_NO" --hardware "$HARDWARE" --can "$CAN_DEVICE" \
    ${STATOR_ARGS:-} --log "$work/requests.log" >/dev/null &
sim_pid=$!

for ((i = 0; i < LINK_TIMEOUT_S * 10; i++)); do
    [[ -e "$link" ]] && break
    kill -0 "$sim_pid" 2>/dev/null || fail "stator-sim ended before its terminal was ready"
    sleep 0.1
done
[[ -e "$link" ]] || fail "stator-sim made no terminal at $link within ${LINK_TIMEOUT_S} s"

echo "demo: stator simulator (serial $SERIAL_NO, hardware $HARDWARE) on $(readlink "$link") as COM$COM"
echo "demo: requests it receives are logged in $work/requests.log"
echo "demo: its CAN messages are on $CAN_DEVICE (\"Measure\" > \"CAN\")"
# A first start finds the CAN window set up for the messages the simulator sends;
# a set-up the user saved is kept.
settings_dir="$(dirname "$program")"
if [[ -w "$settings_dir" && ! -e "$settings_dir/OptionCAN.ini" ]]; then
    cp "$(dirname "$0")/demo-OptionCAN.ini" "$settings_dir/OptionCAN.ini"
    echo "demo: CAN channels set up for the simulator in $settings_dir/OptionCAN.ini"
fi
status=0
COMPORTS="$COM=$link" TORVEX_CAN_DEVICE="$CAN_DEVICE" "$program" "$@" || status=$?
echo "demo: torvexconfig ended (exit code $status); stopping the simulator"
exit "$status"
