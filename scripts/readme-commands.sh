# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # root is debian-root.sh's

# Sourced after debian-root.sh by the scripts that try the README's two
# commands in a Debian root as a new user would, from an emptied
# environment: try-bare-debian.sh, and release.sh, whose release is built by
# them. Each fails, saying why, unless the command does what the README
# says; what it printed is in OUT-WHAT.log, on this machine.
#
#   try_as_nobody DIR OUT
#                       a user who may not install runs each command on a
#                       copy of the sources in DIR, and is told how to
#                       install what it needs, and nothing is built
#   try_quick_start DIR OUT
#                       CONTRIBUTING.md's quick start, but its clone, in
#                       DIR: it installs what builds the programs, builds
#                       them and runs one test
#   try_run_command DIR OUT [ASSIGNMENT...]
#                       scripts/run.sh builds the programs and runs them,
#                       in a screenful, and leaves nothing running
#   try_test_command DIR OUT [ASSIGNMENT...]
#                       CI=true scripts/test.sh runs and passes every suite
#                       that the presets name; when it fails, what each
#                       failed test printed is shown
#
# Each command runs with the ASSIGNMENTs in its environment: the first to
# configure a build sets what its cache keeps.
#
# What the run and the test command print may hold no line that warns or
# tells of an error.

# no_warnings FILE: what FILE holds has no line that warns or tells of an error.
no_warnings() {
    if grep -i -E '\b(warning|error)s?\b' "$1"; then
        echo "The lines above, in $1, warn or tell of an error." >&2
        return 1
    fi
}

# failed_tests BUILDS: what each test that failed in a build below BUILDS
# printed, as CTest keeps it; of those that CTest did not run, for a
# fixture that failed, it keeps nothing, and the summary names them.
failed_tests() {
    local failed name
    for failed in "$1"/*/Testing/Temporary/LastTestsFailed.log; do
        [ -f "$failed" ] || continue
        cut -d: -f2- "$failed" | while IFS= read -r name; do
            awk -v name="$name" -v build="${failed%/Testing/*}" '
                /^[0-9]+\/[0-9]+ Test: / { shown = ($3 == name); block = "" }
                shown { block = block "    " $0 "\n" }
                shown && / end time: / {
                    if (block !~ /\n    Test Passed\.\n/) printf "%s: %s failed, and printed:\n%s", build, name, block
                    shown = 0
                }' "${failed%/*}/LastTest.log"
        done
    done
}

try_as_nobody() {
    local dir="$1" out="$2-nobody.log" copy=/tmp/bitfacts-as-nobody script
    rm -rf "$root$copy"
    cp -a "$root$dir" "$root$copy"
    chown -R 65534:65534 "$root$copy"
    for script in run.sh test.sh; do
        if in_root nobody:nogroup "$copy" "scripts/$script" >"$out" 2>&1; then
            cat "$out"
            echo "scripts/$script succeeded for a user who cannot install what it needs." >&2
            return 1
        fi
        if ! grep -q '^    .*apt-get install -y --no-install-recommends' "$out" || [ -e "$root$copy/build" ]; then
            cat "$out"
            echo "scripts/$script did not stop with the command that installs what it needs." >&2
            return 1
        fi
    done
    echo "As nobody, in a copy of $dir, scripts/run.sh and scripts/test.sh each stop, as they should, with the command that installs what they need (in $out)."
    rm -rf "$root$copy"
}

try_quick_start() {
    local dir="$1" out="$2-quick-start.log" commands
    commands=$(awk '/^## Quick start/ { start = 1 } start && /^    / { print substr($0, 5); block = 1; next }
        block { exit }' CONTRIBUTING.md | sed 1d)
    echo "In $dir: CONTRIBUTING.md's quick start, after its clone"
    in_root root "$dir" "set -e
$commands" >"$out" 2>&1 && grep -q '^100% tests passed, 0 tests failed out of' "$out" || {
        cat "$out"
        echo "CONTRIBUTING.md's quick start fails, or runs no test:" >&2
        printf '%s\n' "$commands" >&2
        return 1
    }
    no_warnings "$out" || return 1
}

try_run_command() {
    local dir="$1" out="$2-run.log" left lines pid start
    shift 2
    start=$(date +%s)
    echo "In $dir: scripts/run.sh"
    in_root root "$dir" "$* scripts/run.sh" >"$out" 2>&1 || {
        cat "$out"
        echo "scripts/run.sh failed." >&2
        return 1
    }
    sed 's/^/    /' "$out"
    lines=$(wc -l <"$out")
    if [ "$(tail -n 7 "$out")" != "$(printf '$ ones_tally\n%s\n$ impar\n%s\n$ wine impar.exe\n%s' \
        "$(cat tests/runs/output/ones_tally)" "$(cat tests/runs/output/impar)" "$(cat tests/runs/output/impar)")" ]; then
        echo "scripts/run.sh did not end with the output of the three programs." >&2
        return 1
    fi
    if [ "$lines" -gt 40 ]; then
        echo "scripts/run.sh printed $lines lines, more than a screenful." >&2
        return 1
    fi
    no_warnings "$out" || return 1
    # It stopped what it started: Wine's server would linger after impar.exe.
    left=$(processes_in "$root")
    if [ -n "$left" ]; then
        for pid in $left; do
            echo "    $pid $(cat "/proc/$pid/comm" 2>/dev/null)"
        done
        echo "scripts/run.sh left these running." >&2
        return 1
    fi
    echo "scripts/run.sh took $(($(date +%s) - start)) s."
}

try_test_command() {
    local dir="$1" out="$2-test.log" presets preset start
    shift 2
    start=$(date +%s)
    echo "In $dir: CI=true scripts/test.sh (its output is in $out)"
    if ! in_root root "$dir" "$* CI=true scripts/test.sh" >"$out" 2>&1; then
        tail -n 30 "$out"
        failed_tests "$root$dir/build"
        echo "scripts/test.sh failed." >&2
        return 1
    fi
    grep -E '^[0-9]+% tests passed' "$out" | sed 's/^/    /'
    no_warnings "$out" || return 1
    # It ran the tests of every workflow that the presets name, each passing.
    presets=$(in_root root "$dir" "cmake --workflow --list-presets" | sed -n 's/^ *"\(.*\)"$/\1/p')
    for preset in $presets; do
        grep -q "^Executing workflow step [0-9]* of [0-9]*: test preset \"$preset\"$" "$out" || {
            echo "scripts/test.sh did not run the tests of the $preset workflow." >&2
            return 1
        }
    done
    if [ "$(grep -c '^100% tests passed' "$out")" -ne "$(echo "$presets" | wc -w)" ]; then
        echo "scripts/test.sh did not pass one test run for each of: $presets." >&2
        return 1
    fi
    echo "scripts/test.sh took $(($(date +%s) - start)) s."
}
