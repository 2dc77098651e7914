#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Every shell file as its shell reads it: it parses with the shell that its
# first line names (a sourced file names its shell in a directive), and
# nothing is found in it by shellcheck, following what it sources, but the
# exceptions named in .shellcheckrc.
#
# usage: shell.sh SHELLCHECK SOURCE_DIR
set -eu
shellcheck=$1
cd "$2"
if [ -e .git ]; then
    files=$(git ls-files)
else
    files=$(find . -path ./build -prune -o -type f -print | sed 's|^\./||')
fi
checked='' failed=''
for file in $files; do
    first=$(head -n 1 "$file")
    case $first in
    '#!/bin/sh' | '#!/bin/sh '*) shell='sh' ;;
    '#!/usr/bin/env bash' | '#!/bin/bash') shell='bash' ;;
    '#!'*) continue ;;
    *)
        shell=$(sed -n '1,5s/^# shellcheck shell=//p' "$file")
        [ -n "$shell" ] || case $file in
        *.sh) echo "$file names no shell: give it a first line or a 'shellcheck shell=' directive."
            failed=1 ;;
        esac
        [ -n "$shell" ] || continue
        ;;
    esac
    "$shell" -n "$file" || { echo "$file does not parse in $shell."; failed=1; }
    checked="$checked $file"
done
[ -n "$checked" ] || { echo "No shell file found."; exit 1; }
# shellcheck disable=SC2086 # a file a word: the project's have no blanks
"$shellcheck" -x $checked || failed=1
[ -z "$failed" ]
