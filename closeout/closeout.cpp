#include "closeout.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

int close_stdout(const char *program)
{
    // Output waits in stdio's buffer until exit, too late to change the
    // status; flush it now. An error left from an earlier write has lost its
    // errno, so it is reported without a cause.
    errno = 0;
    if (std::cout.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    if (errno != 0)
        std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    else
        std::fprintf(stderr, "%s: write error\n", program);
    return 1;
}
