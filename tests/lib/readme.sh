#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs the README's commands for the packages, as a user copies them, on the
# packages of this build: a package the README names under another name, or
# a command of it that fails on the package, fails the test. apt-get only
# simulates the install, and tar unpacks into a folder of its own, which the
# README's removal must empty of files.
#
# usage: readme.sh README DIR PACKAGE...
#   DIR holds the packages, each with its .sha256 file
set -eu
export LC_ALL=C

readme=$(realpath "$1") dir=$2
shift 2
work=$(mktemp -d "$PWD/readme.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "$*"
    status=1
}
# readme_lines PATTERN: the README's command lines that PATTERN finds, unindented.
readme_lines() {
    sed -n 's/^    //p' "$readme" | grep -F -- "$1" || true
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
        run=$(echo "$line" | sed "s| -C /usr/local | -C \"$work\" |")
        ;;
    *.msi)
        line=$(readme_lines "msiexec /i $package /qn")
        run="msiinfo suminfo $package | grep -qx 'Template: Intel;1033'"
        ;;
    *.zip)
        # Unpacked, the program is where the README says to run it from.
        line=$(tr -s '\n ' '  ' <"$readme" | grep -oF "\`$package\` and run \`bin\\impar.exe\`" || true)
        run="unzip -l $package | grep -q ' ${package%.zip}/bin/impar.exe\$'"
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
        for program in bin/ones_tally bin/impar; do
            [ -x "$work/$program" ] || fail "$program is not where the README unpacks $package."
        done
        # The programs say what the README's example shows.
        for program in ones_tally impar; do
            shown=$(awk -v command="    \$ $program; echo" '$0 == command { shown = 1; next }
                shown && /^    / && !/^    \$ / { print substr($0, 5); next } { shown = 0 }' "$readme")
            [ -n "$shown" ] && [ "$("$work/bin/$program"; echo)" = "$shown" ] ||
                fail "$program does not write what the README's example shows: \"$shown\"."
        done
        # And its removal takes every file away.
        line=$(readme_lines "tar -tzf $package ")
        if [ -z "$line" ]; then
            fail "The README gives no command that removes what $package unpacked."
        elif ! sh -c "$(printf '%s\n' "$line" | sed "s|/usr/local/|$work/|")" >"$work/out" 2>&1 ||
            [ -n "$(find "$work" -type f ! -name out)" ]; then
            cat "$work/out"
            find "$work" -type f ! -name out
            fail "The README's \"$line\" leaves files of $package."
        fi
        ;;
    esac
done
for file in $(readme_lines "sha256sum -c " | sed 's/^sha256sum -c //'); do
    [ ! -e "$file" ] || sha256sum --quiet -c "$file" || fail "The README's \"sha256sum -c $file\" fails."
done
exit "$status"
