# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the README's removal of the programs with the
# repository.

# check_removal: the README's removal, with deb-src turned on as the README
# says, leaves none of the three packages, and no file that names bitfacts
# where the packages and the README's commands put theirs.
check_removal() {
    local left
    run_readme "$deb_src" /tmp "$version"
    run_readme 'apt-get purge bitfacts bitfacts-apt-source bitfacts-archive-keyring && .*' /tmp "$version" y
    for package in bitfacts bitfacts-apt-source bitfacts-archive-keyring; do
        ! in_root root /tmp "dpkg-query -W -f '\${db:Status-Abbrev}' $package 2>/dev/null | grep -q '^[ih]'" ||
            { echo "The README's removal leaves $package on $release." >&2; return 1; }
    done
    left=$(cd "$root" && find etc usr var/lib/dpkg/info -path '*bitfacts*')
    [ -z "$left" ] || { printf '%s\n' "$left" >&2; echo "The README's removal leaves these on $release." >&2; return 1; }
}
