#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The throwaway timestamp authority, served as the build serves it, by
# with-timestamp-authority.sh, in a folder that a former run left its
# addresses in: it listens on 127.0.0.1 alone, at an address of its own;
# grants timestamps asked for side by side each with its own serial number;
# refuses a SHA-1 imprint; is waited for when it starts slowly, as on a busy
# CPU; and when its command's run is ended by a signal, it ends with it, and
# so does the command.
#
# usage: authority.sh OPENSSL PYTHON3 WORK_DIR
set -eu
export LC_ALL=C
openssl=$1 python3=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
signing=$here/../../packaging/signing
authority=$work/authority
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
status=0
fail() {
    echo "$*"
    status=1
}
cmake -D OPENSSL="$openssl" -D DIR="$authority" -P "$signing/throwaway-timestamp-authority.cmake"
# A former run's addresses, where nothing listens.
for stale in url url.AAAAAA; do
    echo http://127.0.0.1:9/ >"$authority/$stale"
done

# serve PYTHON3 COMMAND...: COMMAND, with @url@ the authority's address.
serve() {
    local python="$1"
    shift
    sh "$signing/with-timestamp-authority.sh" "$authority" "$openssl" "$python" "$@"
}
# ask PYTHON3 COUNT DIGEST: COUNT timestamps of DIGEST asked for, served so.
ask() {
    serve "$1" "$python3" "$here/timestamp_queries.py" "$openssl" @url@ "$2" "$3"
}

# Its sockets, as the kernel lists them while it serves.
serve "$python3" sh -c 'cat /proc/net/tcp /proc/net/tcp6 >"$1" && echo "$2" >"$3"' sh \
    "$work/sockets" @url@ "$work/url"
port=$(sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/$|\1|p' "$work/url")
if [ -z "$port" ] || [ "$port" = 9 ]; then
    fail "The authority was served at $(cat "$work/url"), not at an address of its own on 127.0.0.1."
else
    listening=$(awk -v port="$(printf '%04X' "$port")" '$4 == "0A" && $2 ~ ":" port "$" { print $2 }' "$work/sockets")
    [ "$listening" = "0100007F:$(printf '%04X' "$port")" ] ||
        fail "The authority listens at $listening, not at 127.0.0.1 alone."
fi

# Eight runs at once, as signings side by side serve it, four queries each.
for run in 1 2 3 4 5 6 7 8; do
    ask "$python3" 4 sha256 >"$work/side-by-side.$run" &
done
wait
cat "$work"/side-by-side.* >"$work/side-by-side"
[ "$(grep -c '^Granted 0x' "$work/side-by-side")" = 32 ] ||
    fail "Of 32 timestamps asked for side by side, not all were granted: $(cut -d' ' -f1 "$work/side-by-side" | sort | uniq -c | paste -sd,)"
[ -z "$(cut -d' ' -f2 "$work/side-by-side" | sort | uniq -d)" ] ||
    fail "Timestamps asked for side by side share serial numbers: $(cut -d' ' -f2 "$work/side-by-side" | sort | uniq -d | paste -sd' ')"
[ "$(ask "$python3" 1 sha1)" = Rejected ] || fail "The authority does not reject a SHA-1 imprint."

# Started ten seconds late.
printf '#!/bin/sh\nsleep 10\nexec "%s" "$@"\n' "$python3" >"$work/slow-python3"
chmod +x "$work/slow-python3"
[ "$(ask "$work/slow-python3" 1 sha256 2>&1 | cut -d' ' -f1)" = Granted ] ||
    fail "The command did not wait for an authority that starts ten seconds late."

# A signal ends the run: the authority and the command go with it.
sh "$signing/with-timestamp-authority.sh" "$authority" "$openssl" "$python3" sleep 600 &
run=$!
tries=240
until [ -n "$(find "$authority" -name 'url.*' ! -name url.AAAAAA)" ]; do
    [ "$tries" -gt 0 ] || { fail "The authority did not start."; kill "$run"; exit 1; }
    tries=$((tries - 1))
    sleep 0.5
done
# Its children: the authority, and the command once it has started.
children() {
    pgrep -P "$run" || true
}
tries=240
until pgrep -P "$run" -fx 'sleep 600' >/dev/null; do
    [ "$tries" -gt 0 ] || { fail "The command did not start."; kill "$run"; exit 1; }
    tries=$((tries - 1))
    sleep 0.5
done
left=$(children)
kill -TERM "$run"
tries=60
while kill -0 "$run" 2>/dev/null && [ "$tries" -gt 0 ]; do
    tries=$((tries - 1))
    sleep 0.5
done
kill -0 "$run" 2>/dev/null && fail "The run did not end within 30 seconds of a signal."
kill -KILL "$run" 2>/dev/null || true
wait "$run" 2>/dev/null || true
sleep 1
for pid in $left; do
    [ ! -d "/proc/$pid" ] || { fail "$(cat "/proc/$pid/comm") ($pid) outlived its run, ended by a signal."; kill "$pid"; }
done
[ -z "$(find "$authority" -name 'url.*' ! -name url.AAAAAA)" ] || fail "A run left its address in $authority."
exit "$status"
