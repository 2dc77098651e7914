#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# The proof's index, release/proof/checks, and its checks agree: each row
# names a file release/proof/NAME.sh that defines check_NAME (a dash an
# underscore), the Debians that the proof makes roots of, and whether a
# rehearsal runs or skips it; and each file there is a row's, but the
# refusals' part, which is not a client's. A check written without its row
# would be sourced and never run.
#
# usage: proof-index.sh SOURCE_DIR
set -eu
export LC_ALL=C
cd "$1/release/proof"
status=0
fail() {
    echo "$*"
    status=1
}
rows=$(grep -v -e '^#' -e '^[[:space:]]*$' checks)
printf '%s\n' "$rows" | while read -r name debians rehearsal needs; do
    [ -f "$name.sh" ] || { echo "checks names $name, but there is no $name.sh."; continue; }
    grep -q "^check_$(printf '%s' "$name" | tr - _)() " "$name.sh" || echo "$name.sh defines no check_$name."
    printf '%s\n' "$debians" | grep -qxE '(bookworm|trixie)(,(bookworm|trixie))*' ||
        echo "checks gives $name the Debians \"$debians\", not bookworm or trixie or both."
    case $rehearsal in runs | skips) ;; *) echo "checks says that a rehearsal \"$rehearsal\" $name." ;; esac
    [ -n "$needs" ] || echo "checks says not what $name needs."
done | grep . && status=1
for file in *.sh; do
    name=${file%.sh}
    [ "$name" = refusals ] || printf '%s\n' "$rows" | grep -q "^$name " ||
        fail "$file is in release/proof/, but checks has no row for it: it would never run."
done
[ "$(printf '%s\n' "$rows" | awk '{ print $1 }' | sort | uniq -d)" = "" ] || fail "checks names a check twice."
exit "$status"
