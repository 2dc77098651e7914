# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: an earlier version upgraded from the
# repository.

# check_upgrade: apt upgrades an earlier version to this one, as the
# README says.
check_upgrade() {
    apt_get purge -y bitfacts
    use_repository upgrade
    update
    apt_get install -y --no-install-recommends "bitfacts=$earlier"
    installed "$earlier"
    run_readme 'apt-get update && apt-get upgrade' /tmp "$version" y
    installed "$debian_version"
    # shellcheck disable=SC2086 # one word a program
    run_programs $installed_programs
    echo "On $release, apt upgrades bitfacts $earlier to $debian_version."
}
