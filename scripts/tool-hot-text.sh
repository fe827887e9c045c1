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
# In the order their code is laid out: the shortest command first, then those whose start matters most.
run help
run locks "$work/held"
run locks "$work/held/file" --json
run ports
run ports --json
run frozen
run frozen --json
run top
run top ram --json
exec 9<&-

# Callgrind names each object and function once, as "(id) name", and by "(id)" alone after that;
# a function's cost lines follow an "fn=" line, in the object of the "ob=" line before it. Each
# function is written once for every command that ran it.
awk -v tool="$tool" '
    FNR == 1 { delete objects; delete functions; delete written; current = "" }
    match($0, /^c?ob=\([0-9]+\) /) { objects[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)] = substr($0, RLENGTH + 1) }
    match($0, /^c?fn=\([0-9]+\) /) { functions[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)] = substr($0, RLENGTH + 1) }
    /^ob=\(/ { current = objects[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)] }
    /^fn=\(/ {
        if (current == tool) {
            name = functions[substr($0, index($0, "(") + 1, index($0, ")") - index($0, "(") - 1)]
            if (name ~ /^[A-Za-z_][A-Za-z0-9_.]*$/ && !(name in written)) {
                written[name] = 1
                print name, FILENAME
                # A constructor or destructor lives in the section of its base-object variant.
                if (name ~ /C1E|C1I|D1E/) { variant = name; gsub(/C1E/, "C2E", variant); gsub(/C1I/, "C2I", variant); gsub(/D1E/, "D2E", variant); print variant, FILENAME }
            }
        }
    }
' "$work"/profile.* > "$work/uses"
# The kernel maps code in stretches of up to 64 KB around each page a command first touches, so the
# code one command runs should span as few stretches as it can. Each function goes with the first
# command above that runs it; within that command's part, what the next commands run as well comes
# last, nearest to their own parts.
awk '
    {
        command = substr($2, index($2, "profile.") + 8) + 0
        if (!($1 in first) || command < first[$1]) { first[$1] = command }
        runs[$1, command] = 1
    }
    END {
        for (name in first) {
            next_user = 99
            for (command = first[name] + 1; command < 99; command++) {
                if ((name, command) in runs) { next_user = command; break }
            }
            printf "%02d %02d %s\n", first[name], 99 - next_user, name
        }
    }
' "$work/uses" | LC_ALL=C sort -k1,1n -k2,2n -k3,3 | awk '{ print $3 }' > "$work/functions"

{
    echo "/* The functions the tool's read-only commands run, placed together at the start of its code."
    echo "   Written by scripts/tool-hot-text.sh; a name no longer in the program matches nothing. */"
    echo "SECTIONS"
    echo "{"
    echo "  .text.hot_commands :"
    echo "  {"
    echo "    *Scrt1.o(.text) *crti.o(.text) *crtbeginS.o(.text)"
    while read -r name; do
        echo "    *(.text.$name .text.hot.$name .text.startup.$name)"
    done < "$work/functions"
    echo "  }"
    echo "}"
    echo "INSERT BEFORE .text;"
} > "$output"
echo "$(wc -l < "$work/functions") functions written to ${output#"$root"/}"
