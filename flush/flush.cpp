// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#include "flush.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

int flush_stdout(const char *program)
{
    // Output that still waits in stdio's buffer is written here, while a
    // failure can change the exit status. A write that failed earlier left
    // its mark on the stream and its cause in errno.
    if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    // Nothing is left to report to if standard error fails too.
    if (errno != 0)
        (void)std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    else
        (void)std::fprintf(stderr, "%s: write error\n", program);
    return 1;
}
