#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Tries the README's two commands as a new user would, on a bare Debian 12:
# makes a minimal root with mmdebstrap, puts a clean clone of this project's
# last commit in it, and runs scripts/run.sh and then scripts/test.sh (with
# CI=true) in it, from an emptied environment and with nothing else
# installed. The root is removed afterwards, whatever happened.
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh
log=build/bare-debian.log

if [ "$(id -u)" -ne 0 ]; then
    echo "try-bare-debian.sh makes and enters a root file system: run it as root." >&2
    exit 1
fi
install_missing bare || exit 1

root=$(mktemp -d "${TMPDIR:-/tmp}/bare-debian.XXXXXX")
# A recursive delete through a bound /dev would delete the host's devices:
# unmount first, make sure, and never cross into another file system.
remove_root() {
    for mount in "$root/dev" "$root/proc"; do
        if mountpoint -q "$mount"; then
            umount "$mount" || umount -l "$mount"
        fi
    done
    for mount in "$root/dev" "$root/proc"; do
        if mountpoint -q "$mount"; then
            echo "$mount is still mounted, so $root is left in place." >&2
            return 1
        fi
    done
    rm -rf --one-file-system "$root"
}
trap 'remove_root' EXIT
trap 'exit 1' INT TERM

# The root reaches Debian's archive the way this machine does: with its own
# apt sources and settings, so that no address is written anywhere.
sources=
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources="$sources $file"
done
set --
for file in /etc/apt/apt.conf.d/*; do
    [ -f "$file" ] && set -- "$@" --aptopt="$file"
done
# shellcheck disable=SC2086 # the sources are paths without blanks, one word each
step "Making a minimal Debian 12 root in $root" \
    mmdebstrap --variant=minbase "$@" bookworm "$root" $sources

# Wine needs /proc and /dev.
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
# in_root USER HOME [NAME=VALUE...] SCRIPT: runs one of the project's scripts
# in the root as USER, in the clone in HOME, with nothing else set.
in_root() {
    user=$1 home=$2
    shift 2
    chroot --userspec="$user" "$root" /usr/bin/env -i HOME="$home" \
        PATH=/usr/sbin:/usr/bin:/sbin:/bin sh -c "cd $home/bitfacts && $*"
}
git clone --quiet "$PWD" "$root/root/bitfacts"

# Someone who may not install is told how, and nothing is built.
git clone --quiet "$PWD" "$root/tmp/bitfacts"
echo "In the bare root, as nobody: scripts/run.sh and scripts/test.sh"
for script in run.sh test.sh; do
    if in_root nobody:nogroup /tmp "scripts/$script" >build/bare-debian-user.out 2>&1; then
        cat build/bare-debian-user.out
        echo "scripts/$script succeeded for a user who cannot install what it needs." >&2
        exit 1
    fi
    if ! grep -q '^    .*apt-get install -y --no-install-recommends' build/bare-debian-user.out ||
        [ -e "$root/tmp/bitfacts/build" ]; then
        cat build/bare-debian-user.out
        echo "scripts/$script did not stop with the command that installs what it needs." >&2
        exit 1
    fi
done
sed 's/^/    /' build/bare-debian-user.out

echo "In the bare root: scripts/run.sh"
in_root root /root scripts/run.sh | tee build/bare-debian-run.out
expected='$ ones_tally
3
3
$ impar
Impar
$ wine impar.exe
Impar'
lines=$(wc -l <build/bare-debian-run.out)
if [ "$(tail -n 7 build/bare-debian-run.out)" != "$expected" ]; then
    echo "scripts/run.sh did not end with the output of the three programs." >&2
    exit 1
fi
if [ "$lines" -gt 40 ]; then
    echo "scripts/run.sh printed $lines lines, more than a screenful." >&2
    exit 1
fi

echo "In the bare root: CI=true scripts/test.sh (its output is in build/bare-debian-test.log)"
if ! in_root root /root CI=true scripts/test.sh >build/bare-debian-test.log 2>&1; then
    tail -n 60 build/bare-debian-test.log
    echo "scripts/test.sh failed in the bare root." >&2
    exit 1
fi
grep -E '^[0-9]+% tests passed' build/bare-debian-test.log
echo "The README's two commands work on a bare Debian 12."
