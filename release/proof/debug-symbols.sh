# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# shellcheck disable=SC2154 # reads the release's facts, root and keys

# Sourced by release-proof.sh: the debug symbols, found by build ID.

# check_debug_symbols: with bitfacts-dbgsym installed as the README says, gdb
# finds the line of main in /usr/bin/ones_tally by its build ID.
check_debug_symbols() {
    local line
    apt_get install -y --no-install-recommends gdb
    run_readme 'apt-get install bitfacts-dbgsym' /tmp "$version"
    line=$(in_root root /tmp "gdb -nx -batch -ex 'info line main' /usr/bin/ones_tally 2>&1")
    printf '%s\n' "$line" | grep -qE '^Line [0-9]+ of "(\./)?ones_tally/count_bit\.cpp" starts at address .* <main\(\)>' ||
        { echo "On $release, gdb finds no source line of main in /usr/bin/ones_tally with bitfacts-dbgsym: $line" >&2; return 1; }
    echo "On $release, with bitfacts-dbgsym installed, gdb finds main in /usr/bin/ones_tally: $line"
    apt_get purge -y bitfacts-dbgsym
}
