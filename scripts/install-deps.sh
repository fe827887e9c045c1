#!/usr/bin/env bash
# Installs every Debian package the build and the tests need; skips what is already there. With
# `--programs` only what building and running the two programs needs (scripts/run.sh). With `--print`
# (after `--programs` or alone) it prints the list instead, one package a line (scripts/check-deps.sh).
set -euo pipefail
programs_only=false
print_only=false
for arg in "$@"; do
    case "$arg" in
    --programs) programs_only=true ;;
    --print) print_only=true ;;
    *) echo "usage: install-deps.sh [--programs] [--print]" >&2; exit 2 ;;
    esac
done

# What the programs are built with and use at run time.
packages=(
    build-essential cmake ninja-build ccache pkg-config git
    # The windowed app: Qt 6 Widgets, its SVG icon engine, an icon theme, and fonts to draw with that
    # also cover every language name the language menu shows: DejaVu (Latin, Greek, Cyrillic, Arabic,
    # Hebrew; the fonts below leave it the default), Lohit Devanagari, Loma (Thai) and WenQuanYi Micro
    # Hei (Chinese, Japanese and Hangul)
    qt6-base-dev libgl-dev qt6-svg-dev libqt6svg6 adwaita-icon-theme
    fonts-dejavu-core fonts-lohit-deva fonts-tlwg-loma fonts-wqy-microhei
    libglib2.0-dev libicu-dev nlohmann-json3-dev
    libcurl4-openssl-dev libssl-dev libplist-dev
    libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-keysyms1-dev libxcb-randr0-dev libxcb-res0-dev
    libsecret-1-dev
    procps lsof psmisc pkexec
)
# What only the test suite, the sanitizer and fuzz builds and the benchmarks need.
if ! $programs_only; then
    packages+=(
        # clang with its sanitizer and libFuzzer runtimes, and llvm-symbolizer for readable reports
        clang libclang-rt-14-dev llvm clang-format
        libgtest-dev libgmock-dev libbenchmark-dev
        # The network kit (its sign-in listener; the tests' loopback servers), which neither program links
        libcpp-httplib-dev
        # The kit's text recognition and image alignment, which neither program calls (the programs'
        # build leaves the kit's Vision folder out when these are missing)
        libtesseract-dev tesseract-ocr-eng libopencv-core-dev libopencv-imgproc-dev
        # A Secret Service for the keychain test (started on a private session bus)
        gnome-keyring
        # A real browser engine for the page scripts' tests (run headless)
        chromium
        xvfb xauth dbus dbus-daemon dbus-bin dbus-x11 locales
        # htop, which bench/app-idle.sh runs beside the app as the figure to beat; xdotool, with which
        # it picks the app's tabs; and the desktop it measures on: a window manager, a tray, a
        # notification server and two other windows (a clock, and zenity's pulsing progress bar)
        htop xdotool openbox trayer dunst x11-apps zenity
    )
fi

if $print_only; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    echo "Installing: ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A decimal-comma locale lets the tests prove that number formatting ignores the process locale.
if ! $programs_only && ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf8$'; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    if [ -f /etc/locale.gen ]; then
        "${sudo_cmd[@]}" sed -i 's/^# *tr_TR.UTF-8 UTF-8/tr_TR.UTF-8 UTF-8/' /etc/locale.gen
        grep -q '^tr_TR.UTF-8 UTF-8' /etc/locale.gen || echo 'tr_TR.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
        "${sudo_cmd[@]}" locale-gen >/dev/null || true
    fi
fi
