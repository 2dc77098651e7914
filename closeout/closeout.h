// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#ifndef CLOSEOUT_CLOSEOUT_H
#define CLOSEOUT_CLOSEOUT_H

// Flushes standard output and returns the exit status: 0, or 1 once a line
// "PROGRAM: write error: CAUSE" is on standard error because some output was
// lost.
int close_stdout(const char *program);

#endif
