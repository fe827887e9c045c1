#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into ./build (or $ZORV_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
# Let ccache share results between checkouts in different folders (CI builds a fresh clone).
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
# Warnings are errors here (set ZORV_WERROR=OFF for a compiler that warns about more than g++ 12).
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZORV_BUILD_TYPE:-RelWithDebInfo}" \
    -DZORV_WERROR="${ZORV_WERROR:-ON}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
