#!/usr/bin/env bash
# Writes Sources/ZorvKillCLI/HotText.ld: the functions of `zorvkill` that its read-only commands run,
# which the tool's link places together at the start of its code. A command then brings in a few
# 64 KB stretches of code instead of one for every function it touches across the whole image: fewer
# page faults at each start and less resident memory. A list that has grown stale costs nothing but
# that gain; run this again after larger changes to what the commands run.
#
# Usage: scripts/tool-hot-text.sh
# Builds the tool without the list into ./build-hot-text (or $ZORV_HOT_TEXT_BUILD_DIR): the profiler
# names only the functions of the section `.text`, and the list moves them out of it. Needs valgrind
# (callgrind records every function each command runs).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_HOT_TEXT_BUILD_DIR:-$root/build-hot-text}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_HOT_TEXT=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc 2>/dev/null || echo 2)" --target zorvkill >/dev/null
tool="$(realpath "$build_dir/zorvkill")"
output="$root/Sources/ZorvKillCLI/HotText.ld"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A home of its own, and a folder with a file held open, so `locks` finds a holder to name.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache"
mkdir -p "$work/held"
echo held > "$work/held/file"
exec 9< "$work/held/file"

profile=0
run() {
    profile=$((profile + 1))
    valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/profile.$profile" \
        "$tool" "$@" > /dev/null 2>&1 || true
}
run help
run frozen
run frozen --json
run top
run top ram --json
run ports
run ports --json
run locks "$work/held"
run locks "$work/held/file" --json
exec 9<&-

# Callgrind names each object and function once, as "(id) name", and by "(id)" alone after that;
# a function's cost lines follow an "fn=" line, in the object of the "ob=" line before it.
awk -v tool="$tool" '
    FNR == 1 { delete objects; delete functions; current = "" }
    match($0, /^c?ob=\([0-9]+\) /) { objects[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)] = substr($0, RLENGTH + 1) }
    match($0, /^c?fn=\([0-9]+\) /) { functions[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)] = substr($0, RLENGTH + 1) }
    /^ob=\(/ { current = objects[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)] }
    /^fn=\(/ {
        if (current == tool) {
            name = functions[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)]
            if (name ~ /^_Z[A-Za-z0-9_.]*$/) {
                print name
                # A constructor or destructor lives in the section of its base-object variant.
                if (name ~ /C1E|C1I|D1E/) { variant = name; gsub(/C1E/, "C2E", variant); gsub(/C1I/, "C2I", variant); gsub(/D1E/, "D2E", variant); print variant }
            }
        }
    }
' "$work"/profile.* | LC_ALL=C sort -u > "$work/functions"

{
    echo "/* The functions the tool's read-only commands run, placed together at the start of its code."
    echo "   Written by scripts/tool-hot-text.sh; a name no longer in the program matches nothing. */"
    echo "SECTIONS"
    echo "{"
    echo "  .text.hot_commands :"
    echo "  {"
    while read -r name; do
        echo "    *(.text.$name .text.hot.$name .text.startup.$name)"
    done < "$work/functions"
    echo "  }"
    echo "}"
    echo "INSERT BEFORE .text;"
} > "$output"
echo "$(wc -l < "$work/functions") functions written to ${output#"$root"/}"
