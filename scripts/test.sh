#!/usr/bin/env bash
# Installs what is missing, checks that each package list is complete on its own, checks the
# formatting, builds (warnings are errors), and runs the whole test suite once; then the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every fuzz target
# (scripts/sanitize.sh). Extra arguments go to every ctest run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"
# Both package lists must be complete on their own, though this machine has everything installed.
bash "$root/scripts/check-deps.sh"
bash "$root/scripts/format-check.sh"
bash "$root/scripts/build.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
(cd "$build_dir" && ctest --output-on-failure --timeout 300 -j "$jobs" "$@")

# A passing test's output is not shown, so the benchmark's ratio is taken from the test log; when
# the benchmark was left out of this run, it runs once here.
ratio="$(grep -h 'snapshot/ps ratio' "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null | tail -n 1 || true)"
if [ -z "$ratio" ] && [ -x "$build_dir/bench/zorvSnapshotBench" ]; then
    ratio="$("$build_dir/bench/zorvSnapshotBench" --benchmark_min_time=0.3 2>/dev/null | grep 'snapshot/ps ratio' || true)"
fi
echo "Snapshot benchmark: ${ratio:-not run}"

bash "$root/scripts/sanitize.sh" "$@"
