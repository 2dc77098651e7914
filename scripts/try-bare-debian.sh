#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Tries the README's two commands as a new user would, on a bare Debian 12
# (bookworm, the default) or 13 (trixie): makes a minimal root with
# mmdebstrap, puts a clean clone of this project's last commit in it, and
# runs scripts/test.sh (with CI=true) and then scripts/run.sh in it, from an
# emptied environment and with nothing else installed: the test command must
# install all that every suite needs and run them all. What they print must
# hold no warning or error, and nothing they started may be left running.
# The root is removed afterwards, whatever happened.
#
# usage: try-bare-debian.sh [RELEASE]
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh
. scripts/debian-root.sh
release=${1:-bookworm}
log=build/bare-$release.log
out=build/bare-$release

if [ "$(id -u)" -ne 0 ]; then
    echo "try-bare-debian.sh makes and enters a root file system: run it as root." >&2
    exit 1
fi
install_missing bare || exit 1
make_root "$release"
git clone --quiet "$PWD" "$root/root/bitfacts"

# Someone who may not install is told how, and nothing is built.
git clone --quiet "$PWD" "$root/tmp/bitfacts"
echo "In the bare $release root, as nobody: scripts/run.sh and scripts/test.sh"
for script in run.sh test.sh; do
    if in_root nobody:nogroup /tmp/bitfacts "scripts/$script" >"$out-user.out" 2>&1; then
        cat "$out-user.out"
        echo "scripts/$script succeeded for a user who cannot install what it needs." >&2
        exit 1
    fi
    if ! grep -q '^    .*apt-get install -y --no-install-recommends' "$out-user.out" ||
        [ -e "$root/tmp/bitfacts/build" ]; then
        cat "$out-user.out"
        echo "scripts/$script did not stop with the command that installs what it needs." >&2
        exit 1
    fi
done
sed 's/^/    /' "$out-user.out"

# no_warnings FILE: what FILE holds has no line that warns or tells of an error.
no_warnings() {
    if grep -i -E '\b(warning|error)s?\b' "$1"; then
        echo "The lines above, in $1, warn or tell of an error." >&2
        exit 1
    fi
}

echo "In the bare $release root: CI=true scripts/test.sh (its output is in $out-test.log)"
if ! in_root root /root/bitfacts CI=true scripts/test.sh >"$out-test.log" 2>&1; then
    tail -n 60 "$out-test.log"
    echo "scripts/test.sh failed in the bare root." >&2
    exit 1
fi
grep -E '^[0-9]+% tests passed' "$out-test.log"
no_warnings "$out-test.log"
# It ran the tests of every workflow that the presets name, each passing.
presets=$(in_root root /root/bitfacts "cmake --workflow --list-presets" | sed -n 's/^ *"\(.*\)"$/\1/p')
for preset in $presets; do
    grep -q "^Executing workflow step [0-9]* of [0-9]*: test preset \"$preset\"$" "$out-test.log" || {
        echo "scripts/test.sh did not run the tests of the $preset workflow." >&2
        exit 1
    }
done
if [ "$(grep -c '^100% tests passed' "$out-test.log")" -ne "$(echo "$presets" | wc -w)" ]; then
    echo "scripts/test.sh did not pass one test run for each of: $presets." >&2
    exit 1
fi

echo "In the bare $release root: scripts/run.sh"
in_root root /root/bitfacts scripts/run.sh | tee "$out-run.out"
expected='$ ones_tally
3
3
$ impar
Impar
$ wine impar.exe
Impar'
lines=$(wc -l <"$out-run.out")
if [ "$(tail -n 7 "$out-run.out")" != "$expected" ]; then
    echo "scripts/run.sh did not end with the output of the three programs." >&2
    exit 1
fi
if [ "$lines" -gt 40 ]; then
    echo "scripts/run.sh printed $lines lines, more than a screenful." >&2
    exit 1
fi
no_warnings "$out-run.out"
# It stopped what it started: Wine's server would linger after impar.exe.
left=$(processes_in "$root")
if [ -n "$left" ]; then
    for pid in $left; do
        echo "    $pid $(cat "/proc/$pid/comm" 2>/dev/null)"
    done
    echo "scripts/run.sh left these running." >&2
    exit 1
fi

echo "The README's two commands work on a bare $release."
