# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the source package's tests, as Debian runs
# them.

# check_autopkgtest: the source package's tests, as Debian runs them, on the
# packages installed from the repository.
check_autopkgtest() {
    apt_get install -y --no-install-recommends autopkgtest
    in_root root /tmp/dist "autopkgtest --no-built-binaries $dsc -- null >/tmp/autopkgtest.out 2>&1" || {
        tail -n 40 "$root/tmp/autopkgtest.out" >&2
        echo "autopkgtest fails on $release." >&2
        return 1
    }
    echo "On $release, autopkgtest passes the source package's tests on the installed packages: $(awk '/^installed +PASS$/ { print $1, $2; exit }' "$root/tmp/autopkgtest.out")."
}
