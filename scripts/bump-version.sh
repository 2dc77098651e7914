#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Readies the commit of the next version, for the releaser to review and
# commit: project()'s version in CMakeLists.txt; CHANGELOG.md's [Unreleased]
# entry made VERSION's, dated DATE (today, in UTC, by default), below a new
# empty [Unreleased]; and every package name that names the version in the
# other files that git tracks, the README's commands among them. What makes
# no next version it refuses in one line before it writes anything, git not
# answering among them; a file that it could not change stops it.
#
# usage: scripts/bump-version.sh VERSION [DATE]
set -eu
cd "$(dirname "$0")/.."
. scripts/git-checkout.sh

refuse() {
    echo "$*" >&2
    exit 1
}

# version_of FILE: the version that FILE's project() names, as CMake reads it.
version_of() {
    cmake -D FILE="$1" -P cmake/project-version.cmake
}

# check VERSION DATE CURRENT: refuses, in one line, what makes no next version.
check() {
    printf '%s\n' "$1" | grep -qxE '(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)' ||
        refuse "$1 is no version of the form MAJOR.MINOR.PATCH."
    [ "$(date -u -d "$2" +%F 2>/dev/null)" = "$2" ] || refuse "$2 is no date of the form YYYY-MM-DD."
    [ "$1" != "$3" ] && [ "$(printf '%s\n%s\n' "$3" "$1" | sort -V | tail -n 1)" = "$1" ] ||
        refuse "$1 is not greater than the current version, $3."
    changes=$(git status --porcelain) || refuse "git status failed in $PWD."
    [ -z "$changes" ] ||
        refuse "There are uncommitted changes: the new version's commit is to hold the bump alone."
    sed -n '/^## \[Unreleased\]$/,/^## \[[0-9]/p' CHANGELOG.md | grep -q '^- ' ||
        refuse "CHANGELOG.md's [Unreleased] entry lists no change: write down what $1 changes first."
    latest=$(sed -n 's/^## \[[0-9][^]]*\] - \([0-9-]*\)$/\1/p' CHANGELOG.md | head -n 1)
    [ -z "$latest" ] || [ "$(printf '%s\n%s\n' "$latest" "$2" | sort | tail -n 1)" = "$2" ] ||
        refuse "$2 is before $latest, the date of the latest version in CHANGELOG.md."
    site=$(sed -n 's/^site=//p' identity.conf)
    [ -n "$site" ] || refuse "identity.conf has no line \"site=ADDRESS\" to link $1's source archive to."
}

# set_project_version VERSION CURRENT
set_project_version() {
    sed -i "s/\(VERSION[[:space:]]*\"\{0,1\}\)$(escaped "$2")/\1$1/" CMakeLists.txt
    [ "$(version_of CMakeLists.txt)" = "$1" ] || refuse "CMakeLists.txt's project() could not be set to $1."
}

# release_unreleased VERSION DATE: [Unreleased]'s entry becomes VERSION's,
# with a link to its source archive, at identity.conf's site, above the links
# of the versions before it.
release_unreleased() {
    local link="[$1]: $site/bitfacts-$1.tar.gz"
    sed -i "s/^## \[Unreleased\]\$/## [Unreleased]\n\n## [$1] - $2/" CHANGELOG.md
    if grep -q '^\[[0-9][^]]*\]: ' CHANGELOG.md; then
        sed -i "0,/^\[[0-9][^]]*\]: /s||$link\n&|" CHANGELOG.md
    else
        echo "$link" >>CHANGELOG.md
    fi
    grep -qxF "## [$1] - $2" CHANGELOG.md && grep -qxF "$link" CHANGELOG.md ||
        refuse "CHANGELOG.md could not be given the entry and the link of $1."
}

# rename_packages VERSION CURRENT: the package names in the other tracked
# files, and the folder that the source package unpacks to; git grep
# answers 1 for none, and more when it fails.
rename_packages() {
    local named files file status=0
    named="(bitfacts[-_a-z]*[-_])$(escaped "$2")([-_./])"
    files=$(git grep -lE "$named" -- ':!CHANGELOG.md' ':!CMakeLists.txt') || status=$?
    [ "$status" -le 1 ] || refuse "git grep failed in $PWD."
    for file in $files; do
        sed -i -E "s/$named/\1$1\2/g" "$file"
        ! grep -qE "$named" "$file" || refuse "$file still names packages of $2."
    done
}

escaped() {
    printf '%s\n' "$1" | sed 's/\./\\./g'
}

[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: scripts/bump-version.sh VERSION [DATE]" >&2; exit 2; }
version=$1 date=${2:-$(date -u +%F)}
git_answers || exit 1
current=$(version_of CMakeLists.txt)
check "$version" "$date" "$current"
set_project_version "$version" "$current"
release_unreleased "$version" "$date"
rename_packages "$version" "$current"
echo "bitfacts is now $version, dated $date. Review the change (git diff), commit it, check it with the release"
echo "command's --check, as RELEASING.md's checklist says, and then tag what was checked:"
echo "    git commit -a -m \"bitfacts $version\""
echo "    git tag -a v$version -m \"bitfacts $version\""
