// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#include "b2.h"

#include <cstdlib>
#include <iostream>

void B2(int n)
{
    if (n == 0)
        return;
    B2(n / 2);
    // Halving a negative n ends at -1, the top digit: the sign goes there, and
    // taking magnitudes digit by digit never negates n, so INT_MIN is safe.
    if (n == -1)
        std::cout << '-';
    std::cout << std::abs(n % 2);
}
