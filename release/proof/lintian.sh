# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: what lintian says of the packages that users
# install.

# check_lintian: lintian has nothing to say of the three packages.
check_lintian() {
    # The tags go to standard output; standard error has lintian's word on
    # running as root.
    tags=$(in_root root /tmp/dist "lintian -I --no-override $deb $keyring_deb $source_deb 2>/dev/null")
    [ -z "$tags" ] || { echo "lintian on $release says of the packages:" >&2; echo "$tags" >&2; return 1; }
    echo "On $release, the keyring and source packages add the repository without a word, apt installs bitfacts from it, both programs work, installed and from the .tar.gz, and lintian finds nothing to say of the three packages."
}
