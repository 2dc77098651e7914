# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: bitfacts installed from the repository, and
# the programs of the .tar.gz.

# check_install: the README's install from the repository, and both
# programs, installed and from the .tar.gz.
check_install() {
    use_repository published
    update
    run_readme 'apt-get update && apt-get install bitfacts' /tmp "$version"
    installed "$debian_version"
    run_programs /tmp/tgz/bin/ones_tally /tmp/tgz/bin/impar
}
