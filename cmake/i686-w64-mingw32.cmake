# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# 32-bit x86 Windows console programs, built with Debian's mingw-w64 cross
# compiler (POSIX threads: GoogleTest needs std::mutex) and run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ and compiler run-time libraries are linked in, so that a program
# needs only the DLLs that come with Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Programs of the target run under Wine, in the prefix that the environment
# names; the tests give each of theirs a prefix in the build tree. env(1)
# rather than "cmake -E env", which would hand on descriptors of its own in
# place of a closed standard output.
find_program(ENV_PROGRAM env)
find_program(WINE wine)
find_program(WINESERVER wineserver)
if(WINE AND WINESERVER)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ENV_PROGRAM} WINEDEBUG=-all ${WINE})
endif()
