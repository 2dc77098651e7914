// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

// Not part of any program: faults for the sanitizer build to catch, one for
// each sanitizer, named by the argument. The operands are volatile so that
// the compiler neither sees nor folds the fault.
#include <climits>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        return 2;
    }
    if (std::strcmp(argv[1], "address") == 0) {
        volatile int past_the_end = 4;
        char *buffer = new char[4];
        buffer[past_the_end] = 'x';
        delete[] buffer;
    } else if (std::strcmp(argv[1], "undefined") == 0) {
        volatile int largest = INT_MAX;
        return largest + 1 == 0 ? 1 : 0;
    }
    return 0;
}
