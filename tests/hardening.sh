#!/bin/sh
# Checks that an ELF program is hardened as a distribution builds it: a
# position-independent executable, with its relocations read-only once
# resolved, all at start-up (full RELRO and BIND_NOW), and, where it is
# optimised, with calls to fortified glibc functions and a stack protector
# (unoptimised, its functions have no buffers that need one).
#
# usage: hardening.sh READELF FILE [optimised]
set -eu

readelf=$1 file=$2 optimised=${3:-}
status=0
fail() {
    echo "$file: $*"
    status=1
}

"$readelf" -h "$file" | grep -q 'Type: *DYN' || fail "not position-independent"
"$readelf" -d "$file" | grep -q 'FLAGS_1.*PIE' || fail "not marked as a PIE"
"$readelf" -lW "$file" | grep -q GNU_RELRO || fail "no RELRO segment"
"$readelf" -d "$file" | grep -q 'BIND_NOW' || fail "no BIND_NOW"
if [ -n "$optimised" ]; then
    symbols=$("$readelf" --dyn-syms -W "$file")
    echo "$symbols" | grep -q ' __[a-z]*_chk@' || fail "no fortified functions"
    echo "$symbols" | grep -q ' __stack_chk_fail@' || fail "no stack protector"
fi
exit "$status"
