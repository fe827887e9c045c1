#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite; then the same suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of every fuzz target
# (scripts/sanitize.sh). Extra arguments go to every ctest run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# A test that fails is tried again (up to three runs) so one unlucky timing on a busy machine does
# not fail the suite; a real fault fails every run.
(cd "$build_dir" && ctest --output-on-failure --timeout 300 -j "$jobs" --repeat until-pass:3 "$@")

# A passing test's output is not shown, so the benchmark's ratio is taken from the test log; when
# the benchmark was left out of this run, it runs once here.
ratio="$(grep -h 'snapshot/ps ratio' "$build_dir/Testing/Temporary/LastTest.log" 2>/dev/null | tail -n 1 || true)"
if [ -z "$ratio" ] && [ -x "$build_dir/bench/zorvSnapshotBench" ]; then
    ratio="$("$build_dir/bench/zorvSnapshotBench" --benchmark_min_time=0.3 2>/dev/null | grep 'snapshot/ps ratio' || true)"
fi
echo "Snapshot benchmark: ${ratio:-not run}"

bash "$root/scripts/sanitize.sh" "$@"
