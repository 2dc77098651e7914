# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the README's removal of the programs with the
# repository.

# check_removal: the README's removal leaves none of the three packages.
check_removal() {
    run_readme 'apt-get purge bitfacts bitfacts-apt-source bitfacts-archive-keyring' /tmp "$version" y
    for package in bitfacts bitfacts-apt-source bitfacts-archive-keyring; do
        ! in_root root /tmp "dpkg-query -W -f '\${db:Status-Abbrev}' $package 2>/dev/null | grep -q '^[ih]'" ||
            { echo "The README's removal leaves $package on $release." >&2; return 1; }
    done
}
