#!/usr/bin/env bash
# Measures the windowed app at rest beside htop: it starts build/ZorvKill on a private X server with a
# private home (its studio window open, refreshing at the default 2 s) and, in the same minutes,
# `htop -d 20` (the same 2 s) in a terminal of its own. After both have settled it reads the CPU time
# (user + system, every thread, from /proc) of both whole processes over a row of short windows, and
# their resident memory once a second: first with the window on its default tab (Running Apps), then
# on All Processes, the tab that lists what htop lists (chosen with a click on the sidebar through
# xdotool; `--tabs=apps` or `--tabs=all` measures one of them). For each tab it prints each one's share
# of one core, the median of the per-window ratios app/htop with the ratio over the whole run, and the
# peaks, and it ends with status 1 when the app costs more than htop on either tab or exceeds its
# budgets (2 % of one core, 150 MB resident).
#
#   bash bench/app-idle.sh [--windows=N] [--window=SECONDS] [--settle=SECONDS] [--extra=N] [--tabs=both|apps|all]
#
# --extra starts that many sleeping processes first (and ends them after), for a machine with more
# processes than this one: `--extra=4800` for about 5,000. CPU time is counted in clock ticks
# (10 ms), so a window should hold a few ticks of each program: the default is 15 windows of 6 s.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"
windows=15
window=6
settle=10
extra=0
tabs=both
for argument in "$@"; do
    case "$argument" in
    --windows=*) windows="${argument#*=}" ;;
    --window=*) window="${argument#*=}" ;;
    --settle=*) settle="${argument#*=}" ;;
    --extra=*) extra="${argument#*=}" ;;
    --tabs=both | --tabs=apps | --tabs=all) tabs="${argument#*=}" ;;
    *)
        echo "usage: $0 [--windows=N] [--window=SECONDS] [--settle=SECONDS] [--extra=N] [--tabs=both|apps|all]" >&2
        exit 2
        ;;
    esac
done
app="$build_dir/ZorvKill"
[ -x "$app" ] || { echo "build the app first: bash scripts/build.sh" >&2; exit 2; }
htop_program="$(command -v htop || true)"
if [ "$tabs" != apps ] && ! command -v xdotool >/dev/null; then
    echo "xdotool is not installed (bash scripts/install-deps.sh): only the default tab is measured" >&2
    tabs=apps
fi
[ -n "$htop_program" ] || echo "htop is not installed (bash scripts/install-deps.sh): the app is measured alone" >&2

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
script_pid=""
sleepers=()
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [ -n "$script_pid" ] && kill "$script_pid" 2>/dev/null && wait "$script_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    if [ "${#sleepers[@]}" -gt 0 ]; then
        kill "${sleepers[@]}" 2>/dev/null || true
        wait "${sleepers[@]}" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

for ((i = 0; i < extra; i++)); do
    sleep 3600 &
    sleepers+=("$!")
done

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

# htop draws into a terminal of 160 × 50 that nobody reads (script(1) gives it one).
htop_pid=""
if [ -n "$htop_program" ]; then
    TERM=xterm script -qfec "stty rows 50 cols 160; exec $htop_program -d 20" /dev/null >/dev/null 2>&1 </dev/null &
    script_pid=$!
fi
sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { echo "the app ended:"; cat "$work/app.err"; exit 2; }
if [ -n "$script_pid" ]; then
    htop_pid="$(pgrep -P "$script_pid" | head -n 1 || true)"
    [ -n "$htop_pid" ] && [ "$(cat "/proc/$htop_pid/comm" 2>/dev/null)" = "htop" ] || htop_pid=""
    [ -n "$htop_pid" ] || echo "htop did not start: the app is measured alone" >&2
fi

ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

processes="$(find /proc -maxdepth 1 -name '[0-9]*' | wc -l)"

# One row of windows on the tab the window shows now; prints the tab's figures and returns 1 when the
# app costs more than htop there or exceeds its budgets.
measure() {
    local label="$1" app_peak htop_peak rows=() w s kb
    local app_start htop_start start_ns app_end htop_end end_ns
    app_peak="$(rss_kb "$app_pid")"
    htop_peak=0
    [ -n "$htop_pid" ] && htop_peak="$(rss_kb "$htop_pid")"
    for ((w = 0; w < windows; w++)); do
        app_start="$(cpu_ticks "$app_pid")"
        htop_start=0
        [ -n "$htop_pid" ] && htop_start="$(cpu_ticks "$htop_pid")"
        start_ns="$(date +%s%N)"
        for ((s = 0; s < window; s++)); do
            sleep 1
            kb="$(rss_kb "$app_pid")"
            ((kb > app_peak)) && app_peak="$kb"
            if [ -n "$htop_pid" ]; then
                kb="$(rss_kb "$htop_pid")"
                ((kb > htop_peak)) && htop_peak="$kb"
            fi
        done
        app_end="$(cpu_ticks "$app_pid")"
        htop_end=0
        [ -n "$htop_pid" ] && htop_end="$(cpu_ticks "$htop_pid")"
        end_ns="$(date +%s%N)"
        rows+=("$((app_end - app_start)) $((htop_end - htop_start)) $((end_ns - start_ns))")
    done

    printf '%s\n' "${rows[@]}" | awk -v hz="$ticks_per_second" -v app_kb="$app_peak" -v htop_kb="$htop_peak" \
        -v label="$label" -v with_htop="${htop_pid:+1}" '
    function median(values, count,    i, j, t) {
        for (i = 2; i <= count; i++) {
            t = values[i]
            for (j = i - 1; j >= 1 && values[j] > t; j--) values[j + 1] = values[j]
            values[j + 1] = t
        }
        return count % 2 ? values[(count + 1) / 2] : (values[count / 2] + values[count / 2 + 1]) / 2
    }
    {
        n++
        app[n] = 100 * ($1 / hz) / ($3 / 1e9)
        htop[n] = 100 * ($2 / hz) / ($3 / 1e9)
        app_total += $1; htop_total += $2; seconds += $3 / 1e9
        if ($2 > 0) { ratios[++r] = $1 / $2 }
    }
    END {
        app_mb = app_kb / 1024; htop_mb = htop_kb / 1024
        app_cpu = 100 * (app_total / hz) / seconds
        printf "%s, %d windows of %.0f s\n", label, n, seconds / n
        printf "  app at 2 s refresh:  CPU %.2f %% of one core (window median %.2f %%), resident peak %.1f MB\n", app_cpu, median(app, n), app_mb
        status = (app_cpu < 2 && app_mb < 150) ? 0 : 1
        if (with_htop) {
            htop_cpu = 100 * (htop_total / hz) / seconds
            printf "  htop -d 20:          CPU %.2f %% of one core (window median %.2f %%), resident peak %.1f MB\n", htop_cpu, median(htop, n), htop_mb
            whole = htop_total > 0 ? app_total / htop_total : 0
            printf "  app/htop CPU: %.2f median of %d windows, %.2f over the whole run (below 1.00: the app costs less)\n", r ? median(ratios, r) : 0, r, whole
            if (!(htop_total > 0 && whole < 1)) status = 1
        }
        exit status
    }'
}

# The sidebar's All Processes button (its third tab) where the app draws it in its window at the
# default size, from the window's top left corner.
all_processes_x=89
all_processes_y=183
show_all_processes() {
    local window_id x y
    window_id="$(xdotool search --sync --limit 1 --name 'ZorvKill' 2>/dev/null | head -n 1)"
    [ -n "$window_id" ] || { echo "the studio window was not found" >&2; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$window_id")"
    x=$((X + all_processes_x))
    y=$((Y + all_processes_y))
    xdotool mousemove "$x" "$y" click 1
    # Off the list again, so no card stays hovered.
    xdotool mousemove "$((X + 5))" "$((Y + 5))"
}

echo "processes: $processes"
status=0
if [ "$tabs" != all ]; then
    measure "Running Apps (the default tab)" || status=1
fi
if [ "$tabs" != apps ]; then
    show_all_processes || exit 2
    sleep "$settle"
    measure "All Processes" || status=1
fi
echo "budgets: 2 % of one core, 150 MB resident"
exit "$status"
