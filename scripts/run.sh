#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main program with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

if [ -x "$build_dir/zorvkill" ]; then
    exec "$build_dir/zorvkill" "$@"
fi
# Until the command-line tool exists, the main job is the smoke check of the libraries.
exec "$build_dir/Tests/ZorvKitTests" --gtest_filter='Smoke*'
