// SPDX-FileCopyrightText: 2026 The bitfacts authors
// SPDX-License-Identifier: MIT

// Not part of any program: the code that the compiler's hardening options
// act on, for the hardening test to find their marks in. The buffer wants a
// stack guard; the copy into memory whose size is known only at run time, a
// checked memcpy, which fortify level 3 alone gives; and the allocation of a
// size known only at run time, the stack-clash probes.
#include <alloca.h>
#include <cstddef>
#include <cstdlib>
#include <cstring>

void use(char *buffer);

void probe(const char *from, std::size_t size)
{
    char buffer[64];
    use(buffer);
    auto *copy = static_cast<char *>(std::malloc(size + 1));
    std::memcpy(copy, from, size);
    use(copy);
    use(static_cast<char *>(alloca(size)));
}
