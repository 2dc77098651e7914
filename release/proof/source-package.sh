# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the source package, fetched and built as the
# README says, and found by uscan.

# check_source_package: as the README says, deb-src turned on, what builds
# the source package installed by root, and the package fetched and built
# by an ordinary user: on Debian 12, the released .deb, to the bit; on 13,
# one that installs and whose programs work, over the released one.
check_source_package() {
    local build=/home/nobody/source command same
    run_readme "$deb_src" /tmp "$version"
    run_readme 'apt-get build-dep bitfacts' /tmp "$version" y
    command=$(readme_command 'apt-get source bitfacts && .*dpkg-buildpackage -b -us -uc') || return 1
    mkdir -p "$root$build"
    chroot "$root" chown nobody:nogroup "$build"
    in_root nobody:nogroup "$build" "{ $command; } >../source.log 2>&1" ||
        { tail -n 40 "$root$build/../source.log" >&2; echo "The README's \"$command\" fails on $release." >&2; return 1; }
    if [ "$release" = bookworm ]; then
        cmp "$root$build/$deb" "$dist/$deb" ||
            { echo "On $release, the source package builds another $deb than the released one." >&2; return 1; }
        echo "On $release, an ordinary user builds the released $deb, to the bit, from the repository's source package, as the README says."
        try_uscan "$build/$source"
    else
        in_root root /tmp "dpkg -i $build/$deb >/tmp/apt.out 2>&1" ||
            { cat "$root/tmp/apt.out" >&2; echo "On $release, the $deb built from the source package does not install." >&2; return 1; }
        # shellcheck disable=SC2086 # one word a program
        run_programs $installed_programs
        same=not
        ! cmp -s "$root$build/$deb" "$dist/$deb" || same=
        echo "On $release, an ordinary user builds $deb from the repository's source package, as the README says, and it installs and works. It is ${same:+not }the released one, to the bit; its Depends, as this Debian's dpkg-shlibdeps works it out, is \"$(dpkg-deb -f "$root$build/$deb" Depends)\", and the released one's \"$(dpkg-deb -f "$dist/$deb" Depends)\"."
    fi
    rm -rf "$root$build" "$root/etc/apt/sources.list.d/bitfacts-src.sources"
}

# try_uscan TREE: in the unpacked source package TREE, uscan, as a packager
# runs it, finds the release's source archive at the address that the watch
# file names (here, the proof's server), checks its signature with the
# release keys that the package carries, and gets the released archive.
try_uscan() {
    apt_get install -y --no-install-recommends devscripts libwww-perl
    in_root nobody:nogroup "$1" "sed -i 's|^  [^ ]* |  http://127.0.0.1:$site_port/ |' debian/watch &&
        mkdir -p ../uscan && uscan --download-current-version --destdir ../uscan >../uscan.log 2>&1" &&
        cmp -s "$root$1/../uscan/$source.tar.gz" "$dist/$source.tar.gz" || {
        tail -n 20 "$root$1/../uscan.log" >&2
        echo "On $release, uscan does not get the released $source.tar.gz, checked, from the watch file's address." >&2
        return 1
    }
    echo "On $release, uscan finds $source.tar.gz at the watch file's address, checks its signature with debian/upstream/signing-key.asc, and gets the released archive."
    # A rebuild's .changes names the .dsc that the release keys signed.
    [ -z "$published" ] || return 0
    in_root root /tmp/dist "dscverify --keyring ./bitfacts-archive-keyring.gpg $changes >/tmp/dscverify.out 2>&1" || {
        cat "$root/tmp/dscverify.out" >&2
        echo "On $release, dscverify does not take $changes with the release keys." >&2
        return 1
    }
    # And refuses it with its signed text changed, or a file it names.
    for change in "sed -i 's/^Distribution: .*/&X/' $changes" "printf X >>$deb"; do
        in_root root /tmp "rm -rf altered && cp -r dist altered && cd altered && $change" || return 1
        ! in_root root /tmp/altered "dscverify --keyring ./bitfacts-archive-keyring.gpg $changes >/tmp/dscverify.out 2>&1" || {
            cat "$root/tmp/dscverify.out" >&2
            echo "On $release, dscverify takes $changes after \"$change\"." >&2
            return 1
        }
    done
    rm -rf "$root/tmp/altered"
    echo "On $release, dscverify takes $changes, and all that it names, with the release keys, and refuses it with its signed text or a file that it names changed."
}
