#!/usr/bin/env bash
# Installs what is missing, builds, and runs the command-line tool: `zorvkill top` when no arguments
# are given, otherwise `zorvkill` with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

# The build was not installed: its resources (release log, language packs) are the repository's.
export ZORV_RESOURCE_DIR="${ZORV_RESOURCE_DIR:-$root/Resources}"
if [ "$#" -eq 0 ]; then
    set -- top
fi
exec "$build_dir/zorvkill" "$@"
