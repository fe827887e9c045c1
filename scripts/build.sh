#!/usr/bin/env bash
# Installs what is missing, then configures and builds into ./build (or $ZORV_BUILD_DIR): everything,
# test suites and benchmarks included, or with `--programs` only the two programs `zorvkill` and
# `ZorvKill` (what scripts/run.sh needs; a build folder made this way gains the tests at the next full build).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

options=()
targets=()
if [ "${1:-}" = "--programs" ]; then
    bash "$root/scripts/install-deps.sh" --programs
    targets=(--target zorvkill ZorvKill)
    # A fresh folder is configured without the tests, benchmarks and network kit, whose libraries may be missing;
    # an existing one keeps what it has.
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        options=(-DZORV_BUILD_TESTS=OFF -DZORV_BUILD_BENCH=OFF -DZORV_BUILD_NETWORK_KIT=OFF)
    fi
else
    bash "$root/scripts/install-deps.sh"
    # The kit's Vision folder is asked for by name: a folder first configured by scripts/run.sh, before
    # its libraries were installed, would otherwise keep it left out.
    options=(-DZORV_BUILD_TESTS=ON -DZORV_BUILD_BENCH=ON -DZORV_BUILD_NETWORK_KIT=ON -DZORV_WITH_VISION=ON)
fi

jobs="$(nproc 2>/dev/null || echo 2)"
# Let ccache share results between checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Warnings are errors here (set ZORV_WERROR=OFF for a compiler that warns about more than g++ 12).
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZORV_BUILD_TYPE:-RelWithDebInfo}" \
    -DZORV_WERROR="${ZORV_WERROR:-ON}" "${options[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
