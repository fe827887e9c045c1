#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything into ./build (or $ZORV_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/install-deps.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${ZORV_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build_dir" -j "$jobs"
