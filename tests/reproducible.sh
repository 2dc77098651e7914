#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Builds and packages the project twice from scratch, from copies of its
# sources, and checks that the named files come out the same to the bit.
#
# The first build is made as it comes, but for a umask of 0077. The second
# varies, all at once, what Debian's reprotest varies: the folder (a longer
# path, with spaces), the umask (0002), the locale (French), the time zone
# (UTC+14), the user (nobody), the host name, the number of CPUs (one) and
# the order in which the file system lists a folder (disorderfs); and it runs
# the test suite there, but for the tests that build the project again. A
# variation that cannot be made here is named, and the test is skipped (exit
# status 77), or with CI=true fails.
#
# usage: reproducible.sh SOURCE_DIR WORK_DIR FILE... -- CMAKE_ARG...
#   FILE  a file of the build or a package, relative to the build folder
set -eu
unset SOURCE_DATE_EPOCH
export LC_ALL=C
umask 022

src=$1 work=$2
shift 2
files=
while [ "$1" != -- ]; do
    files="$files $1"
    shift
done
shift

# The second build is made away from the first, where a user who owns
# nothing else can reach it.
rm -rf "$work"
mkdir -p "$work"
other=$(mktemp -d "${TMPDIR:-/tmp}/bitfacts-rebuild.XXXXXX")
chmod 755 "$other"
listed="$other/listed" shuffled="$other/second build" home="$other/home" locale="$other/locale"
first="$work/first/bitfacts"
second="$shuffled/in a longer path/bitfacts"
cleanup() {
    if mountpoint -q "$shuffled"; then
        fusermount -u "$shuffled" 2>/dev/null || fusermount3 -u "$shuffled" 2>/dev/null ||
            umount "$shuffled" 2>/dev/null || umount -l "$shuffled"
    fi
    mountpoint -q "$shuffled" || rm -rf --one-file-system "$other"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# sh -c "$build" DIR TESTS CMAKE_ARG...: unpacks the sources from standard
# input into DIR, builds and packages them there, and runs the tests but
# those that TESTS matches, unless it is empty.
build='dir=$0 tests=$1
    shift
    mkdir -p "$dir" && tar -C "$dir" -xf - &&
    cmake -S "$dir" -B "$dir/build" "$@" >"$dir.log" 2>&1 &&
    cmake --build "$dir/build" >>"$dir.log" 2>&1 &&
    { [ -z "$tests" ] || ctest --test-dir "$dir/build" --output-on-failure -E "$tests" >>"$dir.log" 2>&1; } &&
    cd "$dir/build" && cpack >>"$dir.log" 2>&1 || { cat "$dir.log"; exit 1; }'
sources() {
    tar -C "$src" --exclude=./build -cf - .
}

sources | (umask 0077 && sh -c "$build" "$first" "" -DBUILD_TESTING=OFF "$@") || {
    echo "The first build failed, as above."
    exit 1
}

# The second build's conditions, as far as they can be made here.
not_varied=
mkdir -p "$listed" "$shuffled" "$home" "$locale"
root=
if [ "$(id -u)" -eq 0 ]; then
    root=yes
    chown 65534:65534 "$listed" "$shuffled" "$home"
else
    not_varied="$not_varied, the user and the host name (not run as root)"
fi
command -v disorderfs >/dev/null &&
    disorderfs --shuffle-dirents=yes --multi-user=yes "$listed" "$shuffled" >/dev/null 2>&1 ||
    not_varied="$not_varied, the order of directory listings (no disorderfs or FUSE)"
# The locale is made here: it needs nothing installed but Debian's sources.
french=
localedef -i fr_FR -f UTF-8 "$locale/fr_FR.UTF-8" >/dev/null 2>&1 && french=yes ||
    not_varied="$not_varied, the locale (no locale sources)"
cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')

# second COMMAND...: runs COMMAND under those conditions.
second() {
    if [ -n "$french" ]; then
        set -- LOCPATH="$locale" LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 "$@"
    fi
    # UTC+14, as on Kiritimati, without the time zone data.
    set -- env -i PATH="$PATH" HOME="$home" TZ='<+14>-14' "$@"
    if [ -n "$root" ]; then
        set -- unshare --uts sh -c 'echo rebuilt >/proc/sys/kernel/hostname && exec "$@"' sh \
            setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
    fi
    taskset -c "$cpu" "$@"
}

sources | second sh -c "umask 0002 && $build" "$second" '^(reproducible|dates)$' "$@" || {
    echo "The second build failed, as above."
    exit 1
}

status=0
for file in $files; do
    cmp "$first/build/$file" "$second/build/$file" || status=1
done
[ "$status" -eq 0 ] || exit 1
rm -rf "$work"
if [ -n "$not_varied" ]; then
    echo "Not varied:${not_varied#,}."
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi
