# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the .deb alone, installed and removed as the
# README says.

# check_deb_alone: a user of the .deb alone, whose apt has never heard of
# the repository, installs and removes it as the README says.
check_deb_alone() {
    update
    run_readme "apt-get install \\./$deb" /tmp/dist "$version"
    installed "$debian_version"
    run_readme 'apt-get purge bitfacts' /tmp "$version" y
    ! in_root root /tmp "dpkg-query -W -f '\${db:Status-Abbrev}' bitfacts 2>/dev/null | grep -q '^[ih]'" ||
        { echo "The README's removal of the .deb alone leaves it on $release." >&2; return 1; }
    echo "On $release, the README's commands upgrade bitfacts from the repository, remove it with the repository, and install and remove the .deb alone."
}
