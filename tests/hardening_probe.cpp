// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

// Not part of any program: the code that the compiler's hardening options
// act on, for the hardening test to find their marks in. The buffer wants a
// stack guard, and the copy, whose size is known only at run time, a checked
// memcpy.
#include <cstddef>
#include <cstring>

void use(char *buffer);

void probe(const char *from, std::size_t size)
{
    char buffer[64];
    std::memcpy(buffer, from, size);
    use(buffer);
}
