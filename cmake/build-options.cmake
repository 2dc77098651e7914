# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# What every target of ours compiles and links with; third-party code keeps its own.
add_library(build_options INTERFACE)
target_compile_options(build_options INTERFACE
                       $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wconversion -Wshadow
                       -Wformat -Werror=format-security>)
# Debug information names the sources from their folder, wherever it is: the
# Debian package's build IDs, and so its programs, are the same from a path
# with blanks, where dpkg-buildflags maps none.
target_compile_options(build_options INTERFACE -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(WIN32)
  # A reproducible build: no link time in the PE header. The oldest Windows
  # the program runs on is 7 (the run-time library calls GetTickCount64, which
  # came with Vista), and it may run on a terminal server as it is.
  target_link_options(build_options INTERFACE LINKER:--no-insert-timestamp LINKER:--tsaware
                      LINKER:--major-os-version,6,--minor-os-version,1
                      LINKER:--major-subsystem-version,6,--minor-subsystem-version,1)
endif()

if(SANITIZE)
  set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(build_options INTERFACE ${sanitizers})
  target_link_options(build_options INTERFACE ${sanitizers})
elseif(NOT WIN32)
  # Hardened as a distribution builds its programs, Debian 13's flags and
  # more. glibc fortifies only optimised code, and warns when asked to
  # elsewhere.
  include(CheckPIESupported)
  check_pie_supported()
  set_property(TARGET build_options PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
  target_compile_options(build_options INTERFACE
                         -fstack-protector-strong -fstack-clash-protection -fcf-protection
                         $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=3>)
  target_link_options(build_options INTERFACE LINKER:-z,relro,-z,now)
endif()
