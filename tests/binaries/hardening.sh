#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Checks what the hardening flags guarantee, as readelf reads it back.
#
# usage: hardening.sh linker READELF PROGRAM
#   a position-independent executable, with its relocations read-only once
#   resolved, all at start-up (full RELRO and BIND_NOW), and a stack that is
#   not executable
# usage: hardening.sh compiler READELF OBJDUMP OBJECT [optimised]
#   an object whose functions need them: a stack guard, the control-flow
#   protection marks (IBT and SHSTK), a probe of each page that the stack
#   grows by (stack-clash protection), and where it is optimised a call to
#   a fortified glibc function for a copy that only level 3 can check
set -eu
export LC_ALL=C

what=$1 readelf=$2 file=$3
if [ "$what" = compiler ]; then
    objdump=$3 file=$4 optimised=${5:-}
fi
status=0
fail() {
    echo "$file: $*"
    status=1
}

case $what in
linker)
    "$readelf" -h "$file" | grep -q 'Type: *DYN' || fail "not position-independent"
    "$readelf" -d "$file" | grep -q 'FLAGS_1.*PIE' || fail "not marked as a PIE"
    "$readelf" -lW "$file" | grep -q GNU_RELRO || fail "no RELRO segment"
    "$readelf" -d "$file" | grep -q 'BIND_NOW' || fail "no BIND_NOW"
    "$readelf" -lW "$file" | grep -q 'GNU_STACK.* RW ' || fail "an executable stack"
    ;;
compiler)
    symbols=$("$readelf" -sW "$file")
    echo "$symbols" | grep -q ' UND __stack_chk_fail$' || fail "no stack protector"
    "$readelf" -n "$file" | grep -q 'x86 feature: IBT, SHSTK' ||
        fail "no control-flow protection"
    "$objdump" -d "$file" | grep -Eq 'orq? +\$0x0,.*\(%rsp' || fail "no stack-clash probes"
    if [ -n "$optimised" ]; then
        echo "$symbols" | grep -q ' UND __memcpy_chk$' || fail "no fortified copy into memory of a size known at run time (level 3)"
    fi
    ;;
*)
    echo "hardening.sh: nothing to check by the name $what" >&2
    exit 2
    ;;
esac
exit "$status"
