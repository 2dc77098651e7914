#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs the README's commands for the packages, as a user copies them, on the
# packages of this build: a package the README names under another name, or
# a command of it that fails on the package, fails the test. apt-get only
# simulates the install; tar unpacks, as root, into a prefix of its own, laid
# out as Debian's /usr/local (folders root:staff, mode 2775), whose path has
# a blank, and which the install must leave as it was but for what it adds,
# and the README's removal exactly as it was; the .zip is unpacked as
# Explorer's Extract All does, into a folder named after it.
#
# usage: readme.sh README DIR PACKAGE...
#   DIR holds the packages, each with its .sha256 file
set -eu
export LC_ALL=C

readme=$(realpath "$1") dir=$2
shift 2
work=$(mktemp -d "$PWD/readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/a prefix"
mkdir -m 2775 "$prefix"
for folder in bin etc games include lib sbin share share/man src; do
    mkdir -m 2775 "$prefix/$folder"
done
ln -s share/man "$prefix/man"
[ "$(id -u)" -ne 0 ] || chown -R root:staff "$prefix"
# listing: the prefix's folders and files, each with its mode and owner.
listing() {
    (cd "$prefix" && find . -printf '%M %u:%g %p %l\n' | sort)
}
listing >"$work/before"
status=0
fail() {
    printf '%s\n' "$*"
    status=1
}
# readme_lines PATTERN: the README's command lines that PATTERN finds, unindented.
readme_lines() {
    sed -n 's/^    //p' "$readme" | grep -F -- "$1" || true
}
# in_prefix LINES: LINES, with /usr/local made the test's prefix, quoted.
in_prefix() {
    printf '%s\n' "$1" | sed "s|/usr/local|\"$prefix\"|g"
}
cd "$dir"
for package in "$@"; do
    case $package in
    *.deb)
        line=$(readme_lines "apt-get install ./$package")
        run=$(printf '%s\n' "$line" | sed 's/apt-get install /apt-get --simulate install /g; s/apt-get update/true/g')
        ;;
    *.tar.gz)
        line=$(readme_lines "tar -xzf $package ")
        run=$(in_prefix "$(readme_lines "made=\$(tar -tzf $package ")
$line")
        ;;
    *.msi)
        line=$(readme_lines "msiexec /i $package /qn")
        run="msiinfo suminfo $package | grep -qx 'Template: Intel;1033'"
        ;;
    *.zip)
        # Unpacked as Extract All does, the program is where the README
        # checks its signature.
        line=$(readme_lines "Get-AuthenticodeSignature ${package%.zip}\\")
        path=$(printf '%s\n' "$line" | sed 's/^Get-AuthenticodeSignature \([^ ]*\) .*/\1/' | tr '\134' /)
        run="mkdir '$work/${package%.zip}' && unzip -q $package -d '$work/${package%.zip}' && [ -f '$work/$path' ]"
        ;;
    esac
    if [ -z "$line" ]; then
        fail "The README gives no command for $package."
    elif ! sh -c "$run" >"$work/out" 2>&1; then
        cat "$work/out"
        fail "The README's \"$line\" fails on $package."
    fi
    case $package in
    *.tar.gz)
        # Folders that were there keep their modes and owners.
        listing | comm -23 "$work/before" - | grep . && fail "The README's install changes these folders."
        for program in bin/ones_tally bin/impar; do
            [ -x "$prefix/$program" ] || fail "$program is not where the README unpacks $package."
        done
        # The programs say what the README's example shows.
        for program in ones_tally impar; do
            shown=$(awk -v command="    \$ $program; echo" '$0 == command { shown = 1; next }
                shown && /^    / && !/^    \$ / { print substr($0, 5); next } { shown = 0 }' "$readme")
            [ -n "$shown" ] && [ "$("$prefix/bin/$program"; echo)" = "$shown" ] ||
                fail "$program does not write what the README's example shows: \"$shown\"."
        done
        # And its removal leaves the prefix as it was.
        line=$(readme_lines "tar -tzf $package " | grep '^tar ' || true)
        run=$(in_prefix "$line")
        if [ -z "$line" ]; then
            fail "The README gives no command that removes what $package unpacked under /usr/local."
        elif ! sh -c "$run" >"$work/out" 2>&1 || ! listing | diff "$work/before" - >"$work/diff"; then
            cat "$work/out" "$work/diff"
            fail "The README's \"$line\" does not leave the prefix as it was before the install (<)."
        fi
        ;;
    esac
done
for file in $(readme_lines "sha256sum -c " | sed 's/^sha256sum -c //'); do
    [ ! -e "$file" ] || sha256sum --quiet -c "$file" || fail "The README's \"sha256sum -c $file\" fails."
done
exit "$status"
