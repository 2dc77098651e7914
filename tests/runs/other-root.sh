#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Another build's Wine, in a root of its own, may name a prefix at this
# build's very path: wine.sh leaves it running and does not take it for Wine
# left running here, and leftovers.sh does not count it; the same process
# in this root, both do. The Wine program here is sleep, named as Wine's
# server, of a prefix that is never made: wine.sh start ends what it finds,
# then fails to start a server there.
#
# usage: other-root.sh WINE_SH LEFTOVERS_SH WORK_DIR
set -eu
wine_steps=$1 leftovers=$2 work=$3
if [ "$(id -u)" -ne 0 ]; then
    echo "Only root can start a process in another root."
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
rm -rf "$work"
prefix=$work/build/wine/win32
other=
mine=
trap 'kill $other $mine 2>/dev/null || true; wait; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
mkdir -p "$work/root/usr/lib/wine" "$work/here/lib/wine" "$work/build/wine"
cp /bin/sleep "$work/root/usr/lib/wine/wineserver"
cp /bin/sleep "$work/here/lib/wine/wineserver"
for lib in $(ldd /bin/sleep | grep -o '/[^ ]*'); do
    mkdir -p "$work/root${lib%/*}"
    cp "$lib" "$work/root$lib"
done
status=0
fail() {
    echo "$*"
    status=1
}

# started PID: PID runs its Wine program.
started() {
    for _ in $(seq 100); do
        case $(readlink "/proc/$1/exe" 2>/dev/null) in */wine/wineserver) return 0 ;; esac
        sleep 0.1
    done
    return 1
}

# running PID: PID runs, and has not ended as a child not yet waited for.
running() {
    [ -e "/proc/$1/stat" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat")" != Z ]
}

env -i WINEPREFIX="$prefix" "$(command -v chroot)" "$work/root" /usr/lib/wine/wineserver 600 &
other=$!
started "$other" || fail "The process in the other root did not start."
sh "$leftovers" "$work/build" >"$work/leftovers.out" || fail "leftovers.sh counts another root's Wine: $(cat "$work/leftovers.out")"
WINEPREFIX=$prefix sh "$wine_steps" start >/dev/null 2>&1 || true
running "$other" || fail "wine.sh start ended another root's Wine."
[ ! -e "$prefix.found" ] || fail "wine.sh start took another root's Wine for its own: $(cat "$prefix.found")"

# The same, in this root: both take it.
env -i WINEPREFIX="$prefix" "$work/here/lib/wine/wineserver" 600 &
mine=$!
started "$mine" || fail "The process in this root did not start."
! sh "$leftovers" "$work/build" >"$work/leftovers.out" ||
    fail "leftovers.sh does not count this root's Wine of the prefix."
WINEPREFIX=$prefix sh "$wine_steps" start >/dev/null 2>&1 || true
[ -e "$prefix.found" ] && grep -q "^$mine " "$prefix.found" || fail "wine.sh start did not find this root's Wine."
sleep 0.5
! running "$mine" || fail "wine.sh start did not end this root's Wine."
running "$other" || fail "wine.sh start ended another root's Wine."
exit "$status"
