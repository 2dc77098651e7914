#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Tries the README's two commands as a new user would, on a bare Debian 12
# (bookworm, the default) or 13 (trixie): makes a minimal root with
# mmdebstrap, puts a clean clone of this project's last commit in it, and
# runs CONTRIBUTING.md's quick start, scripts/run.sh and then
# scripts/test.sh (with CI=true) in it, from an
# emptied environment and with nothing else installed: each must install
# all that it needs, and the test command run every suite (see
# readme-commands.sh). Then the windows suite, run again and ended by a
# signal, must leave nothing running (tests/runs/interrupted.sh). The root
# is removed afterwards, whatever happened.
#
# usage: try-bare-debian.sh [RELEASE]
set -eu
cd "$(dirname "$0")/.."
. scripts/setup.sh
. scripts/debian-root.sh
. scripts/readme-commands.sh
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
try_as_nobody /root/bitfacts "$out" || exit 1
try_quick_start /root/bitfacts "$out" || exit 1
try_run_command /root/bitfacts "$out" || exit 1
try_test_command /root/bitfacts "$out" || exit 1
in_root root /root/bitfacts "sh tests/runs/interrupted.sh ." || exit 1
echo "The README's two commands work on a bare $release."
