#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The bump command, each time in a fresh clone of a commit of the sources
# with a change under [Unreleased]: what makes no next version it refuses in
# one line, changing nothing; versions are compared as numbers; what it
# writes is the next version's commit, dated today in UTC; and in a clone
# that another user owns, where git answers nothing, it stops and says how
# to trust the folder. Run by another user than root, that last case is
# skipped, after the others.
#
# usage: bump.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work/home"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
# No setting of this machine's user, safe.directory among them, applies.
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=bump GIT_AUTHOR_EMAIL=bump@invalid \
    GIT_COMMITTER_NAME=bump GIT_COMMITTER_EMAIL=bump@invalid
unset SUDO_UID GIT_DIR GIT_WORK_TREE
status=0
fail() {
    echo "$*"
    status=1
}

version=$(cmake -D FILE="$src/CMakeLists.txt" -P "$src/cmake/project-version.cmake")
latest=$(sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p" "$src/CHANGELOG.md")
# Every name of ours with the version in it, as the files have them: a
# package, a folder, a link, each up to where the name ends, read here
# rather than matched as the bump matches them.
names=$(cd "$src" && grep -rhoE "bitfacts[A-Za-z0-9_-]*$(echo "$version" | sed 's/\./\\./g')[A-Za-z0-9_.\\/-]*" \
    --exclude-dir=build --exclude-dir=.git --exclude=CHANGELOG.md --exclude=CMakeLists.txt . |
    sed 's/[./]*$//' | LC_ALL=C sort -u)

template=$work/template
mkdir -p "$template"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$template" -xf -
{
    # A homepage that is not the site, so that a link to the one where the
    # other belongs shows.
    /usr/bin/python3 "$template/scripts/set-identity.py" homepage=https://homepage.bitfacts.invalid/project &&
        git -C "$template" init --quiet && git -C "$template" add -A &&
        git -C "$template" commit --quiet -m "$version" &&
        sed -i 's/^## \[Unreleased\]$/&\n\n### Fixed\n\n- What the next version mends./' "$template/CHANGELOG.md" &&
        git -C "$template" commit --quiet -a -m "What the next version mends"
} >"$work/log" 2>&1 || {
    cat "$work/log"
    exit 1
}

# clone NAME: a fresh clone of the template, $work/NAME.
clone() {
    git clone --quiet "$template" "$work/$1"
}

# state CLONE: what a change to the clone would change, whoever owns it.
state() {
    git -c safe.directory='*' -C "$1" status --porcelain --untracked-files=all &&
        git -c safe.directory='*' -C "$1" diff HEAD
}

# bump CLONE ARG...: runs its bump command, its output in CLONE.out and .err.
bump() {
    local clone="$1"
    shift
    sh "$clone/scripts/bump-version.sh" "$@" >"$clone.out" 2>"$clone.err"
}

# refused NAME REASON ARG...: the bump refuses ARGs in clone NAME, in one
# line that says REASON, and leaves the clone as it was.
refused() {
    local name="$1" clone="$work/$1" reason="$2" before
    shift 2
    before=$(state "$clone")
    if bump "$clone" "$@"; then
        fail "The bump took $* (case $name), which it should refuse: $reason."
    elif [ -s "$clone.out" ] || [ "$(wc -l <"$clone.err")" -ne 1 ] || ! grep -qF "$reason" "$clone.err"; then
        fail "The bump did not refuse $* (case $name) in one line that says \"$reason\":"
        sed 's/^/    /' "$clone.out" "$clone.err"
    elif [ "$(state "$clone")" != "$before" ]; then
        fail "The bump refused $* (case $name), but changed the clone."
    fi
}

# The refusals: NAME|VERSION|DATE|REASON, each in a clone of its own, made
# ready by the case's NAME below.
while IFS='|' read -r name next date reason; do
    clone "$name"
    case $name in
    staged) echo more >>"$work/$name/README.md" && git -C "$work/$name" add README.md ;;
    untracked) echo more >"$work/$name/notes.txt" ;;
    nothing-unreleased) git -C "$work/$name" revert --no-edit HEAD >/dev/null ;;
    esac
    refused "$name" "$reason" "$next" ${date:+"$date"}
done <<EOF
four-numbers|1.2.3.4||no version of the form MAJOR.MINOR.PATCH
v-prefix|v1.2.3||no version of the form MAJOR.MINOR.PATCH
leading-zero|9.01.0||no version of the form MAJOR.MINOR.PATCH
leading-zeros|09.0.0||no version of the form MAJOR.MINOR.PATCH
suffix|9.0.0-rc1||no version of the form MAJOR.MINOR.PATCH
current|$version||is not greater than the current version, $version
lower|0.0.9||is not greater than the current version, $version
month-13|9.0.0|2030-13-01|is no date of the form YYYY-MM-DD
short-year|9.0.0|30-01-01|is no date of the form YYYY-MM-DD
before-latest|9.0.0|$(date -u -d "$latest - 1 day" +%F)|is before $latest
staged|9.0.0||There are uncommitted changes
untracked|9.0.0||There are uncommitted changes
nothing-unreleased|9.0.0||lists no change
EOF

# As numbers: 0.10.0 is above 0.9.0, and 0.9.1 below 0.10.0.
numbers=$work/numbers
clone numbers
next_change() {
    sed -i 's/^## \[Unreleased\]$/&\n\n### Fixed\n\n- Another mend./' "$numbers/CHANGELOG.md"
    git -C "$numbers" commit --quiet -a -m "Another mend"
}
{
    bump "$numbers" 0.9.0 && git -C "$numbers" commit --quiet -a -m 0.9.0 && next_change
} || fail "The bump did not make 0.9.0: $(cat "$numbers.err")"
if bump "$numbers" 0.10.0; then
    git -C "$numbers" commit --quiet -a -m 0.10.0 && next_change
    refused numbers "is not greater than the current version, 0.10.0" 0.9.1
else
    fail "The bump did not take 0.10.0 after 0.9.0: $(cat "$numbers.err")"
fi

# What it writes, by default on the day that it is in UTC: in a time zone
# ahead of UTC and in one behind it, one of which is on another day.
for side in ahead behind; do
    zone='<+14>-14'
    [ "$side" = ahead ] || zone='<-12>+12'
    clone "$side"
    clone=$work/$side
    before=$(date -u +%F)
    TZ=$zone bump "$clone" 9.0.0 || { fail "The bump did not make 9.0.0: $(cat "$clone.err")"; continue; }
    after=$(date -u +%F)
    day=$(sed -n 's/^## \[9\.0\.0\] - //p' "$clone/CHANGELOG.md")
    [ "$day" = "$before" ] || [ "$day" = "$after" ] ||
        fail "In the time zone $zone, the bump dated 9.0.0 $day, not today in UTC, $before."
    [ "$(cmake -D FILE="$clone/CMakeLists.txt" -P "$clone/cmake/project-version.cmake")" = 9.0.0 ] ||
        fail "CMakeLists.txt's project() does not name 9.0.0."
    # A new empty [Unreleased], then 9.0.0 with what [Unreleased] held,
    # then the version before it.
    [ "$(grep -E '^## |^- What the next version mends\.$' "$clone/CHANGELOG.md" | head -n 4)" = "## [Unreleased]
## [9.0.0] - $day
- What the next version mends.
## [$version] - $latest" ] || fail "CHANGELOG.md does not give an empty [Unreleased] above 9.0.0's entry:
$(sed -n '1,/^## \['"$version"'\]/p' "$clone/CHANGELOG.md")"
    # The new link at the site that identity.conf names; the older one as
    # it was, at whatever address it names.
    site=$(sed -n 's/^site=//p' "$clone/identity.conf")
    [ "$(grep -E '^\[[0-9.]+\]: ' "$clone/CHANGELOG.md" | head -n 2)" = "[9.0.0]: $site/bitfacts-9.0.0.tar.gz
$(grep -E "^\[$version\]: " "$template/CHANGELOG.md")" ] || fail "CHANGELOG.md does not link 9.0.0's source archive above $version's."
    for old in $names; do
        new=$(printf '%s\n' "$old" | sed "s/$(echo "$version" | sed 's/\./\\./g')/9.0.0/g")
        for file in $(git -C "$template" grep -lF "$old" -- ':!CHANGELOG.md'); do
            [ "$(grep -oF "$new" "$clone/$file" | wc -l)" = "$(grep -oF "$old" "$template/$file" | wc -l)" ] &&
                ! grep -qF "$old" "$clone/$file" || fail "$file does not name $new wherever it named $old."
        done
    done
    [ -s "$clone.out" ] && [ ! -s "$clone.err" ] || fail "The bump made 9.0.0 without saying so, or with a word on standard error."
done

# In a clone that another user owns, git refuses to read it, and so does
# the bump, before it writes anything.
if [ "$(id -u)" -ne 0 ]; then
    [ "$status" -ne 0 ] || echo "Skipped: only root can give a clone to another user."
    exit $((status ? status : 77))
fi
clone theirs
chown -R 65534:65534 "$work/theirs"
refused theirs "git config --global --add safe.directory" 9.0.0
exit "$status"
