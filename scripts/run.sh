#!/usr/bin/env bash
# Installs what is missing, builds, and runs the system. Without arguments it starts the windowed app
# when a display is reachable, and otherwise says why and runs `zorvkill top`; with arguments it runs
# the command-line tool `zorvkill` with them.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"

# Only the two programs: the test suites and benchmarks are scripts/test.sh's to build.
bash "$root/scripts/build.sh" --programs

# The build was not installed: its resources (release log, language packs) are the repository's.
export ZORV_RESOURCE_DIR="${ZORV_RESOURCE_DIR:-$root/Resources}"
if [ "$#" -gt 0 ]; then
    exec "$build_dir/zorvkill" "$@"
fi

# The app checks the display itself and ends with status 2, having said why, when it cannot open a
# window; it runs until it is quit (Ctrl+Q in its window, or Ctrl+C here).
status=0
"$build_dir/ZorvKill" || status=$?
if [ "$status" -eq 2 ]; then
    echo "Running the command-line tool instead: zorvkill top" >&2
    exec "$build_dir/zorvkill" top
fi
exit "$status"
