# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2034 # the names it sets are for what sources it

# Sourced by release.sh and its steps: the release's facts, the one set of
# names that they share. They are set here, and by the options of
# release.sh, which gives them to its steps (build.sh, prove.sh) as their
# settings; each part reads them, and takes all else as its parameters.
#
#   dist        build/dist, where the release is collected
#   build_path  where the release's sources are unpacked and built, in the
#               build root
#   build_environment
#               what the README's commands have in their environment there,
#               beside the signing settings, as the root's record names it
#   index       the repository's Packages, below its root
#   winget_id   the release's PackageIdentifier in winget
#   url         --url: the repository's address, the other files' parent
#   key         --key: the release key's file (empty: a throwaway key)
#   previous    --previous: the previous release's repository, or empty
#   no_tests    --no-tests: a rehearsal, which builds from the source
#               package and runs its tests on neither Debian
#   published   in a rebuild, the folder of what the release published
#   valid_until set by release.sh once the keys are open: the last day on
#               which the keys that sign this release all sign (empty: they
#               never expire)
#   release_facts COMMIT
#               sets, for the release of COMMIT: version, as its project()
#               names it, and debian_version, with the Debian revision that
#               its packaging/deb/revision gives; epoch, its time; and the
#               names of what it makes: source, deb, dbgsym_deb, dsc,
#               changes, buildinfo, keyring_deb, source_deb and binaries,
#               and root_buildinfo, the record of the root that made them
#   take_settings NAMES NAME=VALUE...
#               sets each of the blank-separated NAMES, a step's settings,
#               to the VALUE that an argument gives it, as it is, or to
#               nothing; fails for a NAME that is not one of them
#   published_names VERSION DEBIAN_VERSION [FLAG]
#               what the release of those versions publishes for users to
#               fetch by name, as release/published lists it, a path each,
#               sorted; with FLAG, the names marked so there, and without,
#               all but the optional ones ("*" for a version matches any)

dist=build/dist
build_path=/build/bitfacts
build_environment="LANG=C.UTF-8 CI=true"
index=dists/stable/main/binary-amd64/Packages
source_index=dists/stable/main/source/Sources
winget_id=bitfacts.bitfacts

# commit_version COMMIT: the version that COMMIT's project() names, as CMake
# reads it.
commit_version() {
    local file status=0
    file=$(mktemp)
    git show "$1:CMakeLists.txt" >"$file" && cmake -D FILE="$file" -P cmake/project-version.cmake || status=1
    rm -f "$file"
    return $status
}

release_facts() {
    version=$(commit_version "$1") || return 1
    epoch=$(git log -1 --format=%ct "$1") && [ -n "$epoch" ] || return 1
    revision=$(git show "$1:packaging/deb/revision" | sed -n '/^[^#]/{p;q}')
    [ -n "$revision" ] || return 1
    debian_version=$version-$revision
    source=bitfacts-$version
    deb=bitfacts_${debian_version}_amd64.deb
    dbgsym_deb=bitfacts-dbgsym_${debian_version}_amd64.deb
    dsc=bitfacts_$debian_version.dsc
    changes=bitfacts_${debian_version}_amd64.changes
    buildinfo=bitfacts_${debian_version}_amd64.buildinfo
    keyring_deb=bitfacts-archive-keyring_${version}_all.deb
    source_deb=bitfacts-apt-source_${version}_all.deb
    binaries=bitfacts-$version-Linux-x86_64.tar.gz
    root_buildinfo=bitfacts-$version.buildinfo
}

take_settings() {
    local names="$1" setting
    shift
    for setting in $names; do
        eval "$setting=''"
    done
    for setting in "$@"; do
        case " $names " in
        *" ${setting%%=*} "*) eval "${setting%%=*}=\${setting#*=}" ;;
        *) return 1 ;;
        esac
    done
}

published_names() {
    awk -v flag="${3:-}" '/^#/ || !NF { next }
        flag == "" { for (i = 2; i <= NF; i++) if ($i == "optional") next; print $1; next }
        { for (i = 2; i <= NF; i++) if ($i == flag) { print $1; next } }' release/published |
        sed "s/DEBIAN_VERSION/$2/g; s/VERSION/$1/g; s/WINGET_ID/$winget_id/g" | LC_ALL=C sort
}
