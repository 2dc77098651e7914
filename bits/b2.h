// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#ifndef BITS_B2_H
#define BITS_B2_H

// Writes the binary digits of n to std::cout, most significant first: nothing
// for 0, and a negative n as a minus sign and the digits of its magnitude.
void B2(int n);

#endif
