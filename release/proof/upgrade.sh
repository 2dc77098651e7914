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
    sources_of_every_version
}

# sources_of_every_version: with deb-src turned on as the README says, apt
# fetches from the release's repository the source package of each version
# of bitfacts that it offers, as an ordinary user.
sources_of_every_version() {
    local versions one dir=/home/nobody/sources
    versions=$(/usr/bin/python3 release/records.py fields "$dist/apt/$index" Version Package=bitfacts)
    use_repository published
    run_readme "$deb_src" /tmp "$version"
    mkdir -p "$root$dir"
    chroot "$root" chown nobody:nogroup "$dir"
    for one in $versions; do
        in_root nobody:nogroup "$dir" "apt-get source --download-only bitfacts=$one >/tmp/source.out 2>&1" &&
            [ -f "$root$dir/bitfacts_${one#*:}.dsc" ] ||
            { cat "$root/tmp/source.out" >&2; echo "On $release, apt-get source does not fetch bitfacts $one, which the repository offers." >&2; return 1; }
    done
    rm -rf "$root$dir" "$root/etc/apt/sources.list.d/bitfacts-src.sources"
    echo "On $release, apt-get source fetches the source package of each version that the repository offers: $(printf '%s' "$versions" | tr '\n' ' ')."
}
