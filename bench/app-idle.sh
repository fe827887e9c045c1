#!/usr/bin/env bash
# Measures the windowed app at rest as it sits on a user's desktop, beside htop. It starts a desktop of
# its own on a private X server: the openbox window manager, a private session bus, a system tray
# (trayer) and a notification server (dunst), with two other application windows open: a clock
# (xclock) and a busy one that redraws all the time (zenity's pulsing progress bar). On it, with a
# private home, it starts build/ZorvKill (its studio window open, refreshing at the default 2 s) and,
# in the same minutes, `htop -d 20` (the same 2 s) in a terminal of its own.
#
# It measures the window on Running Apps (the default tab) and on All Processes (the tab that lists
# what htop lists), first at the machine's own count of processes and then at about `--spike`
# processes (5,000: idle sleepers it starts and ends itself). The CPU time of both programs is read per
# thread from /proc/PID/task/*/schedstat once a second (nanoseconds, so short windows hold enough),
# their resident size from /proc/PID/status. For each tab and count it prints each one's share of one
# core, the ratio app/htop over the whole run with the median of the per-window ratios, and the
# resident peaks; after the spike's sleepers have ended it waits `--after` seconds and prints the app's
# resident size then beside its size before the spike and its peak.
#
#   bash bench/app-idle.sh [--windows=N] [--window=SECONDS] [--settle=SECONDS] [--spike=N|--spike=0]
#                          [--after=SECONDS] [--extra=N] [--tabs=both|apps|all]
#
# The default is 10 windows of 6 s per tab and count. `--spike=0` measures the machine's own count
# alone. Run it inside a private PID namespace to measure at a steady count of processes that others
# do not change (`unshare -fp --mount-proc bash bench/app-idle.sh --extra=180`): the app and htop then
# list only what the bench started, and `--extra` adds that many idle sleepers for the whole run, for
# a count like a desktop's. It ends with status 1 when the app costs more than htop on a tab, exceeds its budgets at the
# machine's own count (2 % of one core, 150 MB resident), or holds more than 20 MB above its size
# before the spike a minute after the count fell back; 2 when something it needs is missing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${ZORV_BUILD_DIR:-$root/build}"
windows=10
window=6
settle=10
spike=5000
after=60
extra=0
tabs=both
usage="usage: $0 [--windows=N] [--window=SECONDS] [--settle=SECONDS] [--spike=N] [--after=SECONDS] [--extra=N] [--tabs=both|apps|all]"
for argument in "$@"; do
    case "$argument" in
    --windows=*) windows="${argument#*=}" ;;
    --window=*) window="${argument#*=}" ;;
    --settle=*) settle="${argument#*=}" ;;
    --spike=*) spike="${argument#*=}" ;;
    --after=*) after="${argument#*=}" ;;
    --extra=*) extra="${argument#*=}" ;;
    --tabs=both | --tabs=apps | --tabs=all) tabs="${argument#*=}" ;;
    *)
        echo "$usage" >&2
        exit 2
        ;;
    esac
done
for number in "$windows" "$window" "$settle" "$spike" "$after" "$extra"; do
    [[ "$number" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
done
((windows > 0 && window > 0)) || { echo "$usage" >&2; exit 2; }

# Everything the desktop and the measurement need, with the Debian package that brings it.
missing=()
need() { command -v "$1" >/dev/null 2>&1 || missing+=("$2"); }
need Xvfb xvfb
need dbus-daemon dbus-daemon
need openbox openbox
need trayer trayer
need dunst dunst
need xclock x11-apps
need zenity zenity
need xdotool xdotool
need htop htop
need script bsdutils
if [ "${#missing[@]}" -gt 0 ]; then
    echo "the bench needs these packages: ${missing[*]}" >&2
    echo "install them with: sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "(or all the project needs: bash scripts/install-deps.sh)" >&2
    exit 2
fi
app="$build_dir/ZorvKill"
[ -x "$app" ] || { echo "build the app first: bash scripts/build.sh" >&2; exit 2; }

work="$(mktemp -d)"
started=()   # what the bench started, ended in reverse order
sleepers=()  # the idle sleepers, all ended when the pipes they wait on close (fd 5 and 6)
cleanup() {
    exec 5>&- 6>&-
    if [ "${#sleepers[@]}" -gt 0 ]; then
        wait "${sleepers[@]}" 2>/dev/null || true
    fi
    local i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do
        kill "${started[i]}" 2>/dev/null || true
        wait "${started[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The desktop. A display number nobody uses: Xvfb writes its number to the pipe given with -displayfd.
exec 3<> <(:)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
started+=("$!")
read -r -t 10 display <&3 || { echo "Xvfb did not start" >&2; exit 2; }
export DISPLAY=":$display"
bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")"
started+=("$(sed -n 2p <<<"$bus")")

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
unset QT_QPA_PLATFORM
export ZORV_RESOURCE_DIR="${ZORV_RESOURCE_DIR:-$root/Resources}"

openbox >"$work/openbox.log" 2>&1 &
started+=("$!")
trayer --edge bottom --align right --widthtype pixel --width 200 --height 24 >"$work/trayer.log" 2>&1 &
started+=("$!")
dunst >"$work/dunst.log" 2>&1 &
started+=("$!")
sleep 1

# The other windows: a clock, and a progress bar that pulses (redraws) as long as its input is open.
xclock >"$work/xclock.log" 2>&1 &
started+=("$!")
mkfifo "$work/pulse"
zenity --progress --pulsate --no-cancel --title="Working" --text="Working…" <"$work/pulse" >"$work/zenity.log" 2>&1 &
started+=("$!")
exec 4>"$work/pulse"

"$app" 2>"$work/app.err" &
app_pid=$!
started+=("$app_pid")

# htop draws into a terminal of 160 × 50 that nobody reads (script(1) gives it one).
TERM=xterm script -qfec "stty rows 50 cols 160; exec htop -d 20" /dev/null >/dev/null 2>&1 </dev/null &
started+=("$!")
script_pid=$!

# The studio window: the mapped one with the app's full title (the app also owns small unmapped
# windows named after it).
studio="$(timeout 30 xdotool search --sync --onlyvisible --name '^ZorvKill — ' 2>/dev/null | head -n 1 || true)"
[ -n "$studio" ] || { echo "the studio window did not open:"; cat "$work/app.err"; exit 2; }
# The other two windows beside it, where they stay in sight (the window manager put them where the
# studio window then opened).
xdotool windowmove "$studio" 0 0
other="$(timeout 10 xdotool search --sync --onlyvisible --class '^XClock$' 2>/dev/null | head -n 1 || true)"
[ -n "$other" ] && xdotool windowmove "$other" 1400 40
other="$(timeout 10 xdotool search --sync --onlyvisible --name '^Working$' 2>/dev/null | head -n 1 || true)"
[ -n "$other" ] && xdotool windowmove "$other" 1320 400
xdotool windowactivate --sync "$studio" 2>/dev/null || true
sleep "$settle"
kill -0 "$app_pid" 2>/dev/null || { echo "the app ended:"; cat "$work/app.err"; exit 2; }
htop_pid="$(pgrep -P "$script_pid" | head -n 1 || true)"
[ -n "$htop_pid" ] && [ "$(cat "/proc/$htop_pid/comm" 2>/dev/null)" = "htop" ] ||
    { echo "htop did not start" >&2; exit 2; }

# The sidebar's tabs, from the studio window's own top left corner (under its menu bar) at the
# default size: a place inside the window, so the window manager's frame and where it put the window
# do not move it.
tab_x=100
running_apps_y=141
all_processes_y=180
show_tab() {
    local y="$running_apps_y"
    [ "$1" = all ] && y="$all_processes_y"
    xdotool windowactivate --sync "$studio" 2>/dev/null || true
    xdotool mousemove --window "$studio" "$tab_x" "$y" click 1
    # Off the list again, onto the sidebar below the tabs, so no card stays hovered.
    xdotool mousemove --window "$studio" "$tab_x" 560
}

# The processes there are now (a glob: a process that ends while it is listed does not make it fail).
processes() {
    local entries=(/proc/[0-9]*)
    echo "${#entries[@]}"
}
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# The nanoseconds the threads of process $1 ran since the previous call with the state file $2: a
# thread that started since counts from its start; one that ended since loses its last part second.
cpu_ns_since() {
    grep -H '' /proc/"$1"/task/*/schedstat 2>/dev/null | awk -v state="$2" '
    BEGIN { while ((getline line < state) > 0) { split(line, f, " "); before[f[1]] = f[2] } }
    {
        split($0, parts, ":"); split(parts[1], path, "/"); split(parts[2], f, " ")
        tid = path[5]; ran = f[1]; now[tid] = ran
        delta = ran - ((tid in before) ? before[tid] : 0)
        if (delta > 0) sum += delta
    }
    END { for (tid in now) print tid, now[tid] > state; printf "%.0f\n", sum }'
}

app_peak_kb=0
results=()  # label, app ratio, for the summary

# One row of windows on the tab the window shows now; prints its figures and returns 1 when the app
# costs more than htop there, or exceeds its budgets when `$2` is "budget".
measure() {
    local label="$1" budget="$2" rows=() w s kb app_ns htop_ns d start_ns end_ns app_kb=0 htop_kb=0
    : >"$work/app.state"
    : >"$work/htop.state"
    cpu_ns_since "$app_pid" "$work/app.state" >/dev/null
    cpu_ns_since "$htop_pid" "$work/htop.state" >/dev/null
    for ((w = 0; w < windows; w++)); do
        app_ns=0
        htop_ns=0
        start_ns="$(date +%s%N)"
        for ((s = 0; s < window; s++)); do
            sleep 1
            kill -0 "$app_pid" 2>/dev/null || { echo "the app ended:"; cat "$work/app.err"; exit 2; }
            d="$(cpu_ns_since "$app_pid" "$work/app.state")"
            app_ns=$((app_ns + d))
            d="$(cpu_ns_since "$htop_pid" "$work/htop.state")"
            htop_ns=$((htop_ns + d))
            kb="$(rss_kb "$app_pid")"
            ((kb > app_kb)) && app_kb="$kb"
            kb="$(rss_kb "$htop_pid")"
            ((kb > htop_kb)) && htop_kb="$kb"
        done
        end_ns="$(date +%s%N)"
        rows+=("$app_ns $htop_ns $((end_ns - start_ns))")
    done
    ((app_kb > app_peak_kb)) && app_peak_kb="$app_kb"

    local figures
    figures="$(printf '%s\n' "${rows[@]}" | awk -v app_kb="$app_kb" -v htop_kb="$htop_kb" -v label="$label" \
        -v budget="$budget" '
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
        app[n] = 100 * $1 / $3; htop[n] = 100 * $2 / $3
        app_total += $1; htop_total += $2; elapsed += $3
        if ($2 > 0) ratios[++r] = $1 / $2
    }
    END {
        app_cpu = 100 * app_total / elapsed; htop_cpu = 100 * htop_total / elapsed
        whole = htop_total > 0 ? app_total / htop_total : 0
        printf "%s, %d windows of %.0f s\n", label, n, elapsed / n / 1e9 > "/dev/stderr"
        printf "  app at 2 s refresh:  CPU %.2f %% of one core (window median %.2f %%), resident peak %.1f MB\n", app_cpu, median(app, n), app_kb / 1024 > "/dev/stderr"
        printf "  htop -d 20:          CPU %.2f %% of one core (window median %.2f %%), resident peak %.1f MB\n", htop_cpu, median(htop, n), htop_kb / 1024 > "/dev/stderr"
        printf "  app/htop CPU: %.2f over the whole run, %.2f median of %d windows\n", whole, r ? median(ratios, r) : 0, r > "/dev/stderr"
        status = (htop_total > 0 && whole < 1) ? 0 : 1
        if (budget == "budget" && !(app_cpu < 2 && app_kb / 1024 < 150)) status = 1
        printf "%.2f %d\n", whole, status
    }' 2>&1 >"$work/figures")" || true
    printf '%s\n' "$figures"
    local whole status
    read -r whole status <"$work/figures"
    results+=("$label|$whole")
    return "$status"
}

# Both tabs (or the one asked for) at the count there is now; `$1` names the count, `$2` says whether
# the budgets apply.
measure_tabs() {
    local count="$1" budget="$2" failed=0
    if [ "$tabs" != all ]; then
        show_tab apps
        sleep "$settle"
        measure "Running Apps at $count processes" "$budget" || failed=1
    fi
    if [ "$tabs" != apps ]; then
        show_tab all
        sleep "$settle"
        measure "All Processes at $count processes" "$budget" || failed=1
    fi
    return "$failed"
}

# Starts $2 idle sleepers that wait on the pipe named $1: subshells that read from it, each with
# the bench's ends of the pipes closed, so closing the bench's end ends them all without a signal.
start_sleepers() {
    local pipe="$1" i
    for ((i = 0; i < $2; i++)); do
        (exec 4>&- 5>&- 6>&-; read -r _ <"$pipe") &
        sleepers+=("$!")
    done
}

status=0
if ((extra > 0)); then
    mkfifo "$work/extra"
    exec 6<>"$work/extra"
    start_sleepers "$work/extra" "$extra"
fi
echo "desktop: openbox, a tray, notifications, xclock and a pulsing zenity window beside the app"
measure_tabs "$(processes)" budget || status=1
before_kb="$(rss_kb "$app_pid")"

if ((spike > 0)); then
    mkfifo "$work/spike"
    exec 5<>"$work/spike"
    spiked=${#sleepers[@]}
    start_sleepers "$work/spike" "$((spike - $(processes)))"
    measure_tabs "$(processes)" no-budget || status=1
    exec 5>&-
    wait "${sleepers[@]:spiked}" 2>/dev/null || true
    # A minute (or `--after`) at the count the machine has again, the resident size read each second.
    for ((s = 0; s < after; s++)); do
        sleep 1
        kb="$(rss_kb "$app_pid")"
        ((kb > app_peak_kb)) && app_peak_kb="$kb"
    done
    after_kb="$(rss_kb "$app_pid")"
    echo "app resident: $((before_kb / 1024)) MB before the spike, peak $((app_peak_kb / 1024)) MB," \
        "$((after_kb / 1024)) MB ${after} s after the count fell back to $(processes)" \
        "($(((after_kb - before_kb) / 1024)) MB above before)"
    ((after_kb - before_kb <= 20 * 1024)) || status=1
fi

echo "app/htop CPU over the whole run (goal: 0.50 or less on both tabs at both counts):"
for result in "${results[@]}"; do
    printf '  %-40s %s\n' "${result%%|*}" "${result##*|}"
done
echo "budgets at the machine's own count: 2 % of one core, 150 MB resident"
exit "$status"
