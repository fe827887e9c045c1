#!/usr/bin/env bash
# Guards the two package lists of scripts/install-deps.sh. CI runs where every package is installed
# already, so a build needing a package that neither list names would go unnoticed there and fail
# only on a fresh machine. For each list this makes a scratch tree holding only what the list's
# packages and everything they depend on installed (links to their files, as `dpkg -L` names them),
# and configures the project against it: pkg-config, CMake's package, header and library search and
# the programs on PATH see that tree alone. The programs' list is configured as `scripts/run.sh`
# configures it, the whole list as `scripts/test.sh` does; the programs' list must also hold fonts that
# draw every language name the language menu offers. Runs in a few seconds; any miss fails it.
#
#   bash scripts/check-deps.sh              # both lists
#   bash scripts/check-deps.sh --programs   # the programs' list only
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

need() { command -v "$1" >/dev/null 2>&1 || { echo "check-deps: $1 is needed" >&2; exit 1; }; }
need apt-cache
need dpkg
need perl

scratch="$(mktemp -d "${TMPDIR:-/tmp}/zorv-check-deps.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# The packages of a list and, recursively, what they depend on (installed ones; an alternative that
# is not installed does not count, so what the list relies on must really be there).
closure() {
    apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks \
        --no-replaces --no-enhances "$@" | grep -v '^ ' | grep -v '^<' | sort -u
}

# A tree of links to every file the packages installed. Debian's merged /usr is kept: /bin, /sbin
# and /lib* lead into usr/ as they do on the machine.
make_tree() {
    local tree=$1 list=$2
    mkdir -p "$tree/usr/bin" "$tree/usr/sbin" "$tree/usr/lib" "$tree/usr/lib64"
    local dir
    for dir in bin sbin lib lib64; do
        ln -s "usr/$dir" "$tree/$dir"
    done
    # shellcheck disable=SC2046
    dpkg -L $(cat "$list") 2>/dev/null | perl -lne 'print if (-f || -l) && !-d && !m{^/usr/share/(doc|man|locale)/}' |
        sort -u | (cd "$tree" && xargs -r -d '\n' cp -s --parents -t . 2>/dev/null || true)
}

configure_against() {
    local label=$1 tree=$2
    shift 2
    local multiarch
    multiarch="$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)"
    local log="$scratch/$label.log"
    if ! env -i HOME="$scratch" PATH="$tree/usr/bin:$tree/usr/sbin" \
        PKG_CONFIG_LIBDIR="$tree/usr/lib/$multiarch/pkgconfig:$tree/usr/lib/pkgconfig:$tree/usr/share/pkgconfig" \
        PKG_CONFIG_SYSROOT_DIR="$tree" \
        cmake -S "$root" -B "$scratch/build-$label" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_FIND_ROOT_PATH="$tree" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=ONLY "$@" >"$log" 2>&1; then
        echo "check-deps: the $label list misses what configuring needs:" >&2
        grep -E -A4 'CMake Error|not found|Could NOT find|No package' "$log" | head -n 40 >&2 || tail -n 40 "$log" >&2
        return 1
    fi
    echo "check-deps: the $label list configures on its own"
}

# Every language name the menu offers is drawn by a font the list installs: each name in the
# language table must be covered by one font of the tree.
check_fonts() {
    local tree=$1
    need fc-list
    local config="$scratch/fonts.conf"
    printf '<?xml version="1.0"?>\n<fontconfig><dir>%s/usr/share/fonts</dir><cachedir>%s/fc-cache</cachedir></fontconfig>\n' \
        "$tree" "$scratch" >"$config"
    local names
    names="$(perl -CSD -ne 'print "$1\n" if /^\s*\{"[A-Za-z-]+", "([^"]+)", "[^"]+"\},/' \
        "$root/Sources/ZorvKit/Localization/ZorvLanguage.cpp")"
    if [ "$(printf '%s\n' "$names" | grep -c .)" -lt 2 ]; then
        echo "check-deps: found no language names in ZorvLanguage.cpp" >&2
        return 1
    fi
    local name charset failed=0
    while IFS= read -r name; do
        charset="$(printf '%s' "$name" | perl -CSD -ne 'print join(",", map { sprintf "%x", ord } grep { !/\s|[()]/ } split //)')"
        if [ -z "$(FONTCONFIG_FILE="$config" fc-list ":charset=$charset" family 2>/dev/null | head -n 1)" ]; then
            echo "check-deps: no font of the programs' list draws the language name '$name'" >&2
            failed=1
        fi
    done <<<"$names"
    if [ "$failed" = 0 ]; then echo "check-deps: the programs' fonts draw every language name"; fi
    return "$failed"
}

check_list() {
    local label=$1
    shift
    local list="$scratch/$label.packages"
    # shellcheck disable=SC2046
    closure $(bash "$root/scripts/install-deps.sh" "$@" --print) >"$list"
    local tree="$scratch/tree-$label"
    make_tree "$tree" "$list"
    local ok=0
    if [ "$label" = programs ]; then
        configure_against programs "$tree" -DZORV_BUILD_TESTS=OFF -DZORV_BUILD_BENCH=OFF -DZORV_BUILD_NETWORK_KIT=OFF || ok=1
        check_fonts "$tree" || ok=1
    else
        configure_against all "$tree" -DZORV_BUILD_TESTS=ON -DZORV_BUILD_BENCH=ON -DZORV_BUILD_NETWORK_KIT=ON -DZORV_WITH_VISION=ON || ok=1
    fi
    return "$ok"
}

status=0
check_list programs --programs || status=1
if [ "${1:-}" != "--programs" ]; then
    check_list all || status=1
fi
exit "$status"
