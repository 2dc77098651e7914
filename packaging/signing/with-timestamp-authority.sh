#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Runs COMMAND while the throwaway timestamp authority in DIR answers on
# 127.0.0.1, with each argument @url@ replaced by its address; the authority
# ends with COMMAND, however COMMAND ends, and COMMAND with this script when
# a signal ends it. Each run serves it apart: other signings of the build
# may run beside it.
#
# usage: with-timestamp-authority.sh DIR OPENSSL PYTHON3 COMMAND...
set -eu
dir=$1 openssl=$2 python3=$3
shift 3
url_file=$(mktemp -u "$dir/url.XXXXXX")
"$python3" "$(dirname "$0")/timestamp-authority.py" "$openssl" "$dir" "$url_file" &
server=$! command=
trap 'kill $command "$server" 2>/dev/null || true; wait $command "$server" 2>/dev/null || true; rm -f "$url_file"' EXIT
trap 'exit 1' INT TERM HUP
# It listens within a second; a minute, on one busy CPU.
tries=600
while [ ! -e "$url_file" ]; do
    kill -0 "$server" 2>/dev/null && [ "$tries" -gt 0 ] ||
        { echo "The throwaway timestamp authority in $dir did not start." >&2; exit 1; }
    tries=$((tries - 1))
    sleep 0.1
done
url=$(cat "$url_file")
for arg; do
    shift
    [ "$arg" != @url@ ] || arg=$url
    set -- "$@" "$arg"
done
# Waited for in the background, so that a signal ends the authority at once
# rather than once COMMAND ends, and COMMAND with it, reaped here rather
# than left to init; COMMAND keeps this script's input, a PIN on a pipe
# perhaps, which a background command would not.
exec 3<&0
"$@" <&3 3<&- &
command=$!
wait "$command"
