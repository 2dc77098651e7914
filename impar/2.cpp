// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

#include <iostream>

#include "flush.h"

int main()
{
    int value = 7;
    if (value & 1)
        std::cout << "Impar";
    return flush_stdout("impar");
}
