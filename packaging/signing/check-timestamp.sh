#!/bin/sh
# SPDX-FileCopyrightText: 2027 The bitfacts authors
# SPDX-License-Identifier: MIT

# Asks each of the RFC 3161 timestamp servers in URLS (separated by ";", as
# the build takes them, the first that answers) for a stamp, and checks the
# reply against CA, if one is named: a line for each server, saying whether
# it answered, and a failure, in one line, if none did. Each has 20 seconds.
#
# usage: check-timestamp.sh OPENSSL PYTHON3 URLS [CA]
set -eu
openssl=$1 python3=$2 urls=$3 ca=${4:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/timestamp-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP
echo "The stamp of a release" >"$work/data"
"$openssl" ts -query -data "$work/data" -sha256 -cert -out "$work/query" 2>"$work/error" ||
    { echo "$openssl cannot make a timestamp query: $(tail -n 1 "$work/error")" >&2; exit 1; }
answered=''
for url in $(printf '%s\n' "$urls" | tr ';' ' '); do
    rm -f "$work/reply"
    "$python3" -c '
import sys, urllib.request
query = open(sys.argv[2], "rb").read()
request = urllib.request.Request(sys.argv[1], query, {"Content-Type": "application/timestamp-query"})
with urllib.request.urlopen(request, timeout=20) as reply:
    open(sys.argv[3], "wb").write(reply.read())' "$url" "$work/query" "$work/reply" 2>/dev/null || {
        echo "The timestamp server $url does not answer."
        continue
    }
    if ! "$openssl" ts -reply -in "$work/reply" -text 2>/dev/null | grep -q '^Status: Granted\.$'; then
        echo "The timestamp server $url answers, but grants no stamp."
    elif [ -n "$ca" ] && ! "$openssl" ts -verify -in "$work/reply" -queryfile "$work/query" -CAfile "$ca" \
        >/dev/null 2>&1; then
        echo "The timestamp server $url answers with a stamp that $ca does not verify."
    else
        echo "The timestamp server $url answers with a stamp${ca:+ that $ca verifies}."
        answered=yes
    fi
done
[ -n "$answered" ] || { echo "No timestamp server of \"$urls\" gives a stamp that can be used." >&2; exit 1; }
