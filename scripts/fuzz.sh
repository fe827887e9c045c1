#!/usr/bin/env bash
# Builds the fuzz targets (see scripts/sanitized-build.sh) and runs each for $ZORV_FUZZ_SECONDS
# seconds (default 5), as many at once as there are cores. Extra arguments go to ctest, e.g.
# `ZORV_FUZZ_SECONDS=600 bash scripts/fuzz.sh -R state-file`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_ASAN_BUILD_DIR:-$root/build-asan}"

bash "$root/scripts/sanitized-build.sh" zorv-fuzzers

jobs="$(nproc 2>/dev/null || echo 2)"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
cd "$build_dir"
ctest --output-on-failure -L fuzz -j "$jobs" "$@"
