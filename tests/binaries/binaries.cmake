# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# What each executable is for, what it needs at run time and what it carries,
# read back from the file with the binutils.

foreach(program ${programs})
  # B2 is carried even though main never calls it.
  add_test(NAME ${program}.carries_B2 COMMAND ${CMAKE_NM} -C $<TARGET_FILE:${program}>)
  set_tests_properties(${program}.carries_B2 PROPERTIES PASS_REGULAR_EXPRESSION " T B2\\(int\\)")
  list(APPEND binary_tests ${program}.carries_B2)
endforeach()

# The sanitizers bring run-time libraries of their own, so there the libraries
# are not checked.
function(add_binary_tests program format)
  add_test(NAME ${program}.format COMMAND ${CMAKE_OBJDUMP} -p $<TARGET_FILE:${program}>)
  set_tests_properties(${program}.format PROPERTIES PASS_REGULAR_EXPRESSION "${format}")
  set(tests ${program}.format)
  if(NOT SANITIZE)
    add_test(NAME ${program}.imports COMMAND sh ${test_lib}/imports.sh
                                             ${CMAKE_OBJDUMP} $<TARGET_FILE:${program}> ${ARGN})
    list(APPEND tests ${program}.imports)
  endif()
  set(binary_tests ${binary_tests} ${tests} PARENT_SCOPE)
endfunction()

if(WIN32)
  add_binary_tests(impar "file format pei-i386.*Magic[ \t]+010b.*Subsystem[ \t]+00000003"
                   KERNEL32.dll msvcrt.dll)
  # What Windows shows of impar.exe and runs it with, read back by a parser
  # that is not part of the build: Debian's pefile, with Debian's python3.
  add_test(NAME impar.version
           COMMAND ${DEBIAN_PYTHON3} ${test_lib}/pe_version.py
                   $<TARGET_FILE:impar> ${PROJECT_VERSION} ${PROJECT_NAME} ${copyright})
  list(APPEND binary_tests impar.version)
else()
  add_binary_tests(ones_tally "file format elf64-x86-64" libstdc++.so.6 libgcc_s.so.1 libc.so.6)
  # The second count comes from the run-time library, not from code folded in.
  add_test(NAME ones_tally.popcount COMMAND ${CMAKE_NM} -D $<TARGET_FILE:ones_tally>)
  set_tests_properties(ones_tally.popcount PROPERTIES PASS_REGULAR_EXPRESSION " U __popcount[sd]i2")
  list(APPEND binary_tests ones_tally.popcount)
endif()

if(NOT WIN32 AND NOT SANITIZE)
  # Hardened as a distribution builds its programs. What the linker does
  # shows in every program; what the compiler does shows only in code that
  # needs it, so a probe compiled with the programs' options holds what
  # must get a stack guard, stack-clash probes, a checked copy where the code
  # is optimised, and the control-flow marks.
  add_library(hardening_probe OBJECT ${CMAKE_CURRENT_LIST_DIR}/hardening_probe.cpp)
  target_link_libraries(hardening_probe PRIVATE build_options)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(optimised optimised)
  endif()
  add_test(NAME hardening.compiler
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/hardening.sh compiler ${CMAKE_READELF} ${CMAKE_OBJDUMP}
                   $<TARGET_OBJECTS:hardening_probe> ${optimised})
  list(APPEND binary_tests hardening.compiler)
  foreach(program ${programs})
    add_test(NAME ${program}.hardening
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/hardening.sh linker ${CMAKE_READELF}
                     $<TARGET_FILE:${program}>)
    list(APPEND binary_tests ${program}.hardening)
  endforeach()
endif()

if(NOT WIN32)
  # The sanitizer build is what its name says: each sanitizer reports its
  # fault. Elsewhere the probe is only built, for the checks of the sources.
  add_executable(sanitizer_probe ${CMAKE_CURRENT_LIST_DIR}/sanitizer_probe.cpp)
  target_link_libraries(sanitizer_probe PRIVATE build_options)
  if(SANITIZE)
    foreach(fault IN ITEMS "address;AddressSanitizer: heap-buffer-overflow"
                           "undefined;runtime error: signed integer overflow")
      list(GET fault 0 name)
      list(GET fault 1 report)
      add_test(NAME sanitize.${name} COMMAND sanitizer_probe ${name})
      set_tests_properties(sanitize.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${report}")
      list(APPEND binary_tests sanitize.${name})
    endforeach()
  endif()
endif()

# Each needs the build alone: the Debian package's build runs them too.
set_tests_properties(${binary_tests} PROPERTIES ENVIRONMENT LC_ALL=C TIMEOUT 20 LABELS as-built)
