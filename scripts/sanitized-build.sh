#!/usr/bin/env bash
# Configures ./build-asan (or $ZORV_ASAN_BUILD_DIR) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, the test suite and the fuzz targets, and builds the given targets
# (everything by default). One build serves both, so the libraries are compiled once.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_ASAN_BUILD_DIR:-$root/build-asan}"

bash "$root/scripts/install-deps.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZORV_SANITIZE=ON -DZORV_BUILD_FUZZ=ON -DZORV_FUZZ_SECONDS="${ZORV_FUZZ_SECONDS:-5}" \
    -DZORV_BUILD_BENCH=OFF -DZORV_WERROR="${ZORV_WERROR:-ON}" >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$build_dir" -j "$jobs" --target "$@"
else
    cmake --build "$build_dir" -j "$jobs"
fi
