#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
cd "$build_dir"
ctest --output-on-failure --timeout 300 -j "$jobs" "$@"
