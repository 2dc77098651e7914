#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks that an executable needs exactly the named shared libraries at run
# time, as the linker recorded them (ELF NEEDED entries, PE DLL imports).
#
# usage: imports.sh OBJDUMP FILE LIBRARY...
set -eu

objdump=$1 file=$2
shift 2
needs=$("$objdump" -p "$file" |
    sed -n -e 's/^ *NEEDED *//p' -e 's/^[[:space:]]*DLL Name: //p' | sort)
expected=$(printf '%s\n' "$@" | sort)

[ "$needs" = "$expected" ] || {
    printf '%s needs:\n%s\nexpected:\n%s\n' "$file" "$needs" "$expected"
    exit 1
}
