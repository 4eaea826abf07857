#!/usr/bin/env bash
# Installs a built tree into a temporary prefix and checks that it is laid out
# as a desktop program: each program reachable from bin/ and finding its own
# folder, the help pages and defaultConf.ini beside torvexconfig, chipwright in its flash folder
# with the loader images and sample firmware,
# valid desktop files, every icon the desktop files name.
# Usage: scripts/check-install.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

failures=0
fail() {
    echo "check-install: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

program_dir="$prefix/libexec/torvexconfig"
# bin name | file it must lead to
for entry in "torvexconfig|$program_dir/torvexconfig" \
             "chipwright|$program_dir/flash/chipwright" \
             "stator-sim|$prefix/bin/stator-sim" \
             "chip-sim|$prefix/bin/chip-sim"; do
    name=${entry%%|*}
    expected=${entry#*|}
    [[ -x "$prefix/bin/$name" ]] || { fail "bin/$name missing or not executable"; continue; }
    [[ "$(readlink -f "$prefix/bin/$name")" == "$(readlink -f "$expected")" ]] ||
        fail "bin/$name leads to $(readlink -f "$prefix/bin/$name"), not $expected"
    # A relative link keeps working when the tree is moved (DESTDIR, packages).
    if [[ -L "$prefix/bin/$name" && "$(readlink "$prefix/bin/$name")" == /* ]]; then
        fail "bin/$name is an absolute link"
    fi
done

# What torvexconfig opens with F1, looked up beside the program file.
for page in index.html 3.html; do
    [[ -f "$program_dir/TorvexConfig-help/$page" ]] || fail "help page $page not installed"
done
# The factory defaults parameter files are saved against, also beside the program.
[[ -f "$program_dir/defaultConf.ini" ]] || fail "defaultConf.ini not installed beside torvexconfig"

# The flash demo's data beside chipwright, where it reads its loader files.
for file in brlfbus4.bin brlp1.bin sample-firmware.mhx; do
    [[ -f "$program_dir/flash/$file" ]] || fail "flash/$file not installed beside chipwright"
done

# The simulators run from the installed tree.
"$prefix/bin/stator-sim" --help >/dev/null || fail "installed stator-sim --help failed"
"$prefix/bin/chip-sim" --help >/dev/null || fail "installed chip-sim --help failed"

if ! command -v desktop-file-validate >/dev/null; then
    fail "desktop-file-validate not found (package desktop-file-utils)"
fi
for app in torvexconfig chipwright; do
    desktop="$prefix/share/applications/$app.desktop"
    [[ -f "$desktop" ]] || { fail "$app.desktop missing"; continue; }
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$desktop" || fail "$app.desktop does not validate"
    fi
    exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [[ -x "$prefix/bin/$exec_name" ]] || fail "$app.desktop runs $exec_name, not installed in bin/"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for size in scalable 16x16 32x32 48x48 64x64 128x128 256x256; do
        ext=png
        [[ $size == scalable ]] && ext=svg
        [[ -f "$prefix/share/icons/hicolor/$size/apps/$icon.$ext" ]] ||
            fail "icon $icon missing in hicolor/$size"
    done
done

if ((failures > 0)); then
    echo "check-install: $failures problem(s) in the installed tree" >&2
    exit 1
fi
echo "check-install: installed tree complete"
