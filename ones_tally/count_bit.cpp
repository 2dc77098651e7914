// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#include <bit>
#include <iostream>

#include "flush.h"

int main()
{
    // volatile, or the optimizer would fold both counts into constants.
    volatile int value = 19;
    int count = 0;
    while (value != 0) {
        value = value & (value - 1); // clears the lowest set bit
        ++count;
    }
    std::cout << count << '\n';

    value = 19;
    std::cout << std::popcount(static_cast<unsigned>(value));
    return flush_stdout("ones_tally");
}
