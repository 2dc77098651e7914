// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#ifndef FLUSH_FLUSH_H
#define FLUSH_FLUSH_H

// Flushes standard output and returns the exit status: 0, or 1 once a line
// "PROGRAM: write error: CAUSE" is on standard error because some output was
// lost.
int flush_stdout(const char *program);

#endif
