#!/bin/sh
# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# What the tries of the test command show when it fails: in a build tree of
# a small project of its own, of a test that passes, one that fails and one
# that needs a fixture that failed, failed_tests shows the one that failed
# with what it printed, the fixture with what it printed, and nothing of the
# test that passed.
#
# usage: failed-tests.sh SOURCE_DIR WORK_DIR
set -eu
export LC_ALL=C
src=$1 work=$2
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(failing NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo all is well")
add_test(NAME fails COMMAND sh -c "echo the fault, shown; exit 1")
add_test(NAME setup COMMAND sh -c "echo the setup, failed; exit 1")
set_tests_properties(setup PROPERTIES FIXTURES_SETUP ready)
add_test(NAME needs_setup COMMAND sh -c "echo never run")
set_tests_properties(needs_setup PROPERTIES FIXTURES_REQUIRED ready)
EOF
cmake -S "$work/project" -B "$work/builds/suite" >/dev/null
! ctest --test-dir "$work/builds/suite" >/dev/null 2>&1 || { echo "The failing project's tests passed."; exit 1; }
. "$src/scripts/readme-commands.sh"
shown=$(failed_tests "$work/builds")
status=0
for line in "$work/builds/suite: fails failed, and printed:" "    the fault, shown" \
    "$work/builds/suite: setup failed, and printed:" "    the setup, failed"; do
    printf '%s\n' "$shown" | grep -qxF "$line" || { echo "failed_tests does not show \"$line\"."; status=1; }
done
! printf '%s\n' "$shown" | grep -qE 'all is well|never run|passes failed' ||
    { echo "failed_tests shows what did not fail."; status=1; }
[ "$status" = 0 ] || printf 'It shows:\n%s\n' "$shown"
exit "$status"
