# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the packages that add the repository,
# installed as the README says.

# needs_keyring: the source package needs the keyring that its Signed-By
# names: apt refuses it alone, naming the keyring, and installs nothing.
needs_keyring() {
    if in_root root /tmp/dist "apt-get install -y --no-install-recommends ./$source_deb </dev/null >/tmp/apt.out 2>&1" ||
        ! grep -q 'bitfacts-archive-keyring' "$root/tmp/apt.out" ||
        in_root root /tmp "dpkg-query -W bitfacts-apt-source >/dev/null 2>&1"; then
        cat "$root/tmp/apt.out" >&2
        echo "On $release, apt installs bitfacts-apt-source without its keyring, or refuses it for another reason." >&2
        return 1
    fi
}

# check_first_install: the README's first install adds the repository, whose
# keyring holds the release keys, at the release's address, which a client
# with i386 too updates from without a word.
check_first_install() {
    needs_keyring
    run_readme "$first_install" /tmp/dist "$version"
    # The keys that the release was signed with, as their files name them; a
    # rebuild's, those of the keyring that the release published.
    # shellcheck disable=SC2046,SC2086 # one word a key
    if [ -n "$published" ]; then
        keyring_holds $(fingerprints "$published/bitfacts-archive-keyring.gpg")
    else
        keyring_holds $release_keys
    fi
    grep -qxF "URIs: $url" "$root/etc/apt/sources.list.d/bitfacts.sources" ||
        { echo "bitfacts-apt-source on $release does not name $url." >&2; return 1; }
    # A client that has i386 too, as Wine's users do, takes the repository
    # without a word: its source names the one architecture that it serves.
    use_repository published
    in_root root /tmp "dpkg --add-architecture i386"
    update
    in_root root /tmp "dpkg --remove-architecture i386"
    case $url in
    https://*)
        in_root root /tmp "dpkg-query -W -f '\${Depends}' bitfacts-apt-source" | grep -qw ca-certificates ||
            { echo "bitfacts-apt-source names an https source, but does not depend on ca-certificates." >&2; return 1; }
        ;;
    esac
}
