#!/usr/bin/env bash
# Measures the windowed app at rest: it starts build/ZorvKill on a private X server with a private
# home (its studio window open, polling at the default 2 s), lets it settle, then reads its CPU time
# and resident memory from /proc over a measuring window. It prints both against the budgets (2 % of
# one core, 150 MB resident) and ends with status 1 when either is exceeded.
#
#   bash bench/app-idle.sh [seconds-to-measure] [seconds-to-settle]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"
measure="${1:-60}"
settle="${2:-10}"
app="$build_dir/ZorvKill"
[ -x "$app" ] || { echo "build the app first: bash scripts/build.sh" >&2; exit 2; }

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses; Xvfb says it is ready by writing its number to the pipe given with -displayfd.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 display <&3 || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$display"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
unset QT_QPA_PLATFORM
export ZORV_RESOURCE_DIR="${ZORV_RESOURCE_DIR:-$root/Resources}"

"$app" 2>"$work/app.err" &
app_pid=$!
sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { echo "the app ended:"; cat "$work/app.err"; exit 2; }

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

start_ticks="$(cpu_ticks)"
start_ns="$(date +%s%N)"
peak_kb="$(rss_kb)"
for ((i = 0; i < measure; i++)); do
    sleep 1
    kb="$(rss_kb)"
    (( kb > peak_kb )) && peak_kb="$kb"
done
end_ticks="$(cpu_ticks)"
end_ns="$(date +%s%N)"

awk -v used="$((end_ticks - start_ticks))" -v hz="$ticks" -v ns="$((end_ns - start_ns))" -v kb="$peak_kb" '
BEGIN {
    cpu = 100 * (used / hz) / (ns / 1e9)
    mb = kb / 1024
    printf "idle app at 2 s polling over %.0f s: CPU %.2f %% of one core (budget 2 %%), resident peak %.1f MB (budget 150 MB)\n", ns / 1e9, cpu, mb
    exit (cpu < 2 && mb < 150) ? 0 : 1
}'
