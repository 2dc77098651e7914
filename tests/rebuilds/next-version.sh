#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Makes the next version as a releaser does, in a scratch copy of the
# sources: scripts/bump-version.sh, on the day of this version, and a commit;
# then configures, builds and packages it with CPack, without its tests, and
# checks all that names the version: the packages' names, CHANGELOG.md with
# both versions, the README's commands run on the new packages, the
# installer's ProductVersion with a new ProductCode under the same
# UpgradeCode, and the manifests for winget and Scoop, dated as the packages
# are.
#
# usage: next-version.sh SOURCE_DIR WORK_DIR PACKAGE_DIR PACKAGE... -- CMAKE_ARG...
set -eu
export LC_ALL=C
# It signs with a throwaway certificate of its own, whatever a release names.
. "$(dirname "$0")/../lib/own-credentials.sh"
tests=$(cd "$(dirname "$0")/.." && pwd)
src=$1 work=$2 built=$3
shift 3
packages=
while [ "$1" != -- ]; do
    packages="$packages $1"
    shift
done
shift
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
property() {
    sh "$tests/lib/msi-property.sh" "$@"
}
status=0
fail() {
    echo "$*"
    status=1
}
# Committed on a day that is not today, which dates the packages, so that
# what is dated today instead shows.
export GIT_AUTHOR_NAME=next GIT_AUTHOR_EMAIL=next@invalid GIT_COMMITTER_NAME=next \
    GIT_COMMITTER_EMAIL=next@invalid GIT_COMMITTER_DATE=2021-03-04T05:06:07Z

version=$(cmake -D FILE="$src/CMakeLists.txt" -P "$src/cmake/project-version.cmake")
day=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p" "$src/CHANGELOG.md")
next=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')
copy=$work/bitfacts
mkdir -p "$copy"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
# shellcheck disable=SC2016 # git's placeholder, as written
sed -i 's/^set(archived_commit_time .*/set(archived_commit_time "$Format:%ct$")/' \
    "$copy/packaging/packaging.cmake"
{
    git -C "$copy" init --quiet &&
        git -C "$copy" add -A && git -C "$copy" commit --quiet -m "$version" &&
        sed -i 's/^## \[Unreleased\]$/&\n\n### Fixed\n\n- What the next version mends./' "$copy/CHANGELOG.md" &&
        git -C "$copy" commit --quiet -a -m "What the next version mends" &&
        sh "$copy/scripts/bump-version.sh" "$next" "$day" &&
        git -C "$copy" commit --quiet -a -m "bitfacts $next" &&
        cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=OFF "$@" &&
        cmake --build "$copy/build" && (cd "$copy/build" && cpack)
} >"$work/log" 2>&1 || {
    cat "$work/log"
    echo "The next version, $next, could not be made and packaged."
    exit 1
}

names=
for package in $packages; do
    renamed=$(echo "$package" | sed "s/\([-_]\)$(echo "$version" | sed 's/\./\\./g')\([-_]\)/\1$next\2/")
    [ -e "$copy/build/$renamed" ] || fail "The next version made no $renamed."
    names="$names $renamed"
done
[ "$(grep -c '^## \[[0-9]' "$copy/CHANGELOG.md")" -ge 2 ] &&
    grep -qx "## \[$next\] - $day" "$copy/CHANGELOG.md" ||
    fail "CHANGELOG.md does not give $next, dated $day, above the versions before it."
# shellcheck disable=SC2086 # one word a package
sh "$tests/lib/readme.sh" "$copy/README.md" "$copy/build" $names ||
    fail "The README's commands do not name $next's packages."
# shellcheck disable=SC2086 # one word a package
for package in $names; do
    case $package in
    *.msi)
        # This version's, of the build that runs the test.
        old=$built/bitfacts-$version-Windows-x86.msi
        [ "$(property "$copy/build/$package" ProductVersion)" = "$next" ] ||
            fail "$package's ProductVersion is $(property "$copy/build/$package" ProductVersion), not $next."
        [ "$(property "$copy/build/$package" UpgradeCode)" = "$(property "$old" UpgradeCode)" ] ||
            fail "$package has another UpgradeCode than $version's: it would not replace it."
        [ "$(property "$copy/build/$package" ProductCode)" != "$(property "$old" ProductCode)" ] ||
            fail "$package has the ProductCode of $version: Windows would take it for the same product."
        ;;
    esac
done
case $names in
*.msi*)
    mkdir -p "$work/dist"
    for package in $names; do
        cp "$copy/build/$package" "$work/dist/"
    done
    sh "$src/release/manifests.sh" "$work/dist" https://bitfacts.example "$next" \
        "$(git -C "$copy" log -1 --format=%ct)" https://bitfacts.example ||
        fail "The release's manifests could not be written for $next."
    /usr/bin/python3 "$src/release/check-manifests.py" "$work/dist" https://bitfacts.example "$next" \
        https://bitfacts.example ||
        fail "The manifests of $next are not its packages'."
    grep -rqF "$version" "$work/dist/winget" "$work/dist/scoop" &&
        fail "The manifests of $next name $version."
    ;;
esac
exit "$status"
