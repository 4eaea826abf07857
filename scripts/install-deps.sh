#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the demo and the gates need.
# Idempotent: asks apt only when something is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-serialport-dev qt6-serialbus-dev
    libqcustomplot-dev libsimpleini-dev libsodium-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    srecord ccache
    xvfb xauth x11-utils libgl1-mesa-dev
    # The gates: clang-format, clang-tidy, libFuzzer (clang and its runtimes),
    # desktop-file-validate for the installed desktop files.
    clang clang-format clang-tidy libclang-rt-14-dev desktop-file-utils git
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [[ "$status" == installed ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    echo "install-deps: all packages present"
    exit 0
fi

if ! command -v apt-get >/dev/null; then
    echo "install-deps: apt-get not found; install these by hand: ${missing[*]}" >&2
    exit 1
fi

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps: missing ${missing[*]}; run as root or install sudo" >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
# env passes the setting through sudo, which drops the caller's environment.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
