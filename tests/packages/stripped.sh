#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks that executables carry no symbol table and no debug sections.
#
# usage: stripped.sh OBJDUMP FILE...
set -eu

objdump=$1
shift
status=0
for file in "$@"; do
    "$objdump" -t "$file" | grep -q '^no symbols$' ||
        { echo "$file has a symbol table"; status=1; }
    if "$objdump" -h "$file" | grep -q ' \.debug'; then
        echo "$file has debug sections:"
        "$objdump" -h "$file" | grep ' \.debug'
        status=1
    fi
done
exit "$status"
