# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts and the proof's server

# Sourced by release-proof.sh: piuparts' word on the .deb, as Debian's
# archive tests every package.

# check_piuparts: on a minimal Debian 12 of its own, piuparts installs the
# .deb, purges it and finds nothing left behind or changed, and then
# installs the earlier version from the proof's repository "earlier",
# upgrades to the .deb and purges it; and installs and purges the four
# packages of the release together, the debug symbols and the packages
# that add the repository with the .deb. That repository's signature is for
# the clients' checks: here apt takes it as trusted. It runs on this
# machine, in a folder of its own, whose mounts and files go when it ends.
check_piuparts() (
    work=$proof/piuparts
    new_exit_stack
    mkdir -p "$work/sources" "$work/tmp"
    # What piuparts leaves there if it is ended, its chroot's mounts too.
    on_exit "remove_tree '$work'"
    step "Making a minimal Debian 12 for piuparts" \
        minimal_debian bookworm "$work/base.tar.gz" "$work/sources" \
        --customize-hook="echo 'deb [trusted=yes] http://127.0.0.1:$port/earlier/ stable main' \
            >\"\$1/etc/apt/sources.list.d/bitfacts-earlier.list\"" 9>&-
    piuparts_of "" "$dist/$deb" || return 1
    grep -q 'PASS: Installation, upgrade and purging tests' "$work/piuparts.log" ||
        { echo "piuparts did not upgrade to $deb from the repository's earlier version." >&2; return 1; }
    piuparts_of --no-upgrade-test "$dist/$deb" "$dist/$dbgsym_deb" "$dist/$keyring_deb" "$dist/$source_deb" || return 1
    echo "On $release, piuparts installs and purges $deb, and upgrades to it from the earlier version, and installs and purges it with $dbgsym_deb, $keyring_deb and $source_deb, leaving nothing behind."
)

# piuparts_of [OPTION] DEB...: piuparts passes the DEBs, tested together,
# with its log in $work/piuparts.log.
piuparts_of() (
    option=$1
    shift
    # It hands its environment to its chroot, whose apt has settings of its
    # own, and whose maintainer scripts make their files in its own /tmp: not
    # this machine's APT_CONFIG, nor the run's TMPDIR.
    # shellcheck disable=SC2086 # no option, or one word
    env -u APT_CONFIG -u TMPDIR piuparts --no-eatmydata --keep-sources-list --tmpdir "$work/tmp" --basetgz "$work/base.tar.gz" \
        --distribution bookworm --log-file "$work/piuparts.log" $option "$@" >/dev/null 2>&1 9>&- || {
        tail -n 40 "$work/piuparts.log" >&2
        echo "piuparts fails $* on $release." >&2
        return 1
    }
)
