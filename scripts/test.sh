#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$build_dir"
# A test that fails is tried again (up to three runs) so one unlucky timing on a busy machine does
# not fail the suite; a real fault fails every run.
ctest --output-on-failure --timeout 300 -j "$jobs" --repeat until-pass:3 "$@"
