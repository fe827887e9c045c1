#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan, runs the
# whole test suite there, then runs each fuzz target briefly (scripts/fuzz.sh). Extra arguments go to
# both ctest runs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_ASAN_BUILD_DIR:-$root/build-asan}"

bash "$root/scripts/sanitized-build.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
# fontconfig keeps its configuration for the life of the process; see the file for what it covers.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/Tests/Sanitizers/lsan-suppressions.txt:print_suppressions=0}"
(cd "$build_dir" && ctest --output-on-failure --timeout 600 -j "$jobs" -LE fuzz "$@")

bash "$root/scripts/fuzz.sh" "$@"
