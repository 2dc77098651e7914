# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT
# shellcheck shell=sh

# Sourced by the scripts that read, with git, the checkout that they run in.
#
#   git_answers         git reads the checkout in the working folder, or this
#                       says why not, in one line, and how to trust a folder
#                       that another user owns

# git answers nothing, not even an empty status, in a folder that it does not
# trust: a check that reads its silence as "no changes" would pass.
git_answers() {
    local error
    error=$(git rev-parse --show-toplevel 2>&1 >/dev/null) && return 0
    case $error in
    *"dubious ownership"*)
        echo "git does not read $PWD, which another user owns: if you trust it, run git config --global --add safe.directory $PWD" >&2
        ;;
    *)
        echo "git does not read $PWD: $(printf '%s\n' "$error" | head -n 1)" >&2
        ;;
    esac
    return 1
}
