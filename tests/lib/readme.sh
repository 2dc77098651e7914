#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs the README's commands for the packages, as a user copies them, on the
# packages of this build: a package the README names under another name, or
# a command of it that fails on the package, fails the test. apt-get only
# simulates the install, and tar unpacks into a prefix of its own, whose path
# has a blank, and which the README's removal must leave with no file of the
# package and no folder of its own.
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
mkdir "$prefix"
status=0
fail() {
    printf '%s\n' "$*"
    status=1
}
# readme_lines PATTERN: the README's command lines that PATTERN finds, unindented.
readme_lines() {
    sed -n 's/^    //p' "$readme" | grep -F -- "$1" || true
}
# in_prefix LINE FROM TO: LINE, with the /usr/local of its FROM made TO, the
# test's prefix; empty if that leaves /usr/local in it, as it must never run
# here.
in_prefix() {
    printf '%s\n' "$1" | sed "s|$2|$3|" | grep -v /usr/local || true
}

cd "$dir"
for package in "$@"; do
    case $package in
    *.deb)
        line=$(readme_lines "apt-get install ./$package")
        run="apt-get --simulate ${line#apt-get }"
        ;;
    *.tar.gz)
        line=$(readme_lines "tar -xzf $package ")
        run=$(in_prefix "$line" " -C /usr/local " " -C \"$prefix\" ")
        ;;
    *.msi)
        line=$(readme_lines "msiexec /i $package /qn")
        run="msiinfo suminfo $package | grep -qx 'Template: Intel;1033'"
        ;;
    *.zip)
        # Unpacked, the program is where the README checks its signature.
        line=$(readme_lines "Get-AuthenticodeSignature ${package%.zip}\\bin\\impar.exe ")
        run="unzip -l $package | grep -q ' ${package%.zip}/bin/impar.exe\$'"
        ;;
    esac
    if [ -z "$line" ]; then
        fail "The README gives no command for $package."
    elif [ -z "$run" ]; then
        fail "The README's \"$line\" does not unpack $package under /usr/local."
    elif ! sh -c "$run" >"$work/out" 2>&1; then
        cat "$work/out"
        fail "The README's \"$line\" fails on $package."
    fi
    case $package in
    *.tar.gz)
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
        # And its removal takes away every file, and the folders of its own.
        line=$(readme_lines "tar -tzf $package ")
        run=$(in_prefix "$line" "cd /usr/local " "cd \"$prefix\" ")
        if [ -z "$line" ] || [ -z "$run" ]; then
            fail "The README gives no command that removes what $package unpacked under /usr/local."
        elif ! sh -c "$run" >"$work/out" 2>&1 ||
            [ -n "$(cd "$prefix" && find . ! -type d -o -path '*bitfacts*')" ]; then
            cat "$work/out"
            (cd "$prefix" && find . ! -type d -o -path '*bitfacts*')
            fail "The README's \"$line\" leaves files or folders of $package."
        fi
        ;;
    esac
done
for file in $(readme_lines "sha256sum -c " | sed 's/^sha256sum -c //'); do
    [ ! -e "$file" ] || sha256sum --quiet -c "$file" || fail "The README's \"sha256sum -c $file\" fails."
done
exit "$status"
