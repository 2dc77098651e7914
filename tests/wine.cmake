# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The Windows programs run under Wine as on 32-bit Windows, and as on 64-bit
# Windows, where a 32-bit program runs under WoW64; each in a prefix of its
# own in the build tree, named after it. Wine makes a new prefix's folder, but
# not the folders above it. It wants a run-time folder of the user's own, as
# a desktop session has, and says so when there is none.
set(runtime ${CMAKE_BINARY_DIR}/wine/runtime)
file(MAKE_DIRECTORY ${runtime})
file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
foreach(arch win32 win64)
  set(environment WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine/${arch} WINEARCH=${arch}
                  XDG_RUNTIME_DIR=${runtime})
  # Wine starts a wineserver for each program it runs unless one is already
  # up; one kept up for the whole run makes each program take milliseconds,
  # not seconds. The listing may have left a short-lived one: replace it.
  # The prefix's background processes start here too, away from the output
  # of the tests, which CTest would otherwise wait on for as long as they live.
  add_test(NAME ${arch}.wine.start
           COMMAND ${ENV_PROGRAM} ${environment} sh -c
                   "{ \"$0\" -k; \"$0\" -p && \"$1\" wineboot; } >/dev/null 2>&1"
                   ${WINESERVER} ${WINE})
  add_test(NAME ${arch}.wine.stop COMMAND ${ENV_PROGRAM} ${environment} ${WINESERVER} -k)
  # Making a prefix takes Wine a minute at worst, on a slow machine.
  set_tests_properties(${arch}.wine.start PROPERTIES FIXTURES_SETUP ${arch} TIMEOUT 180)
  set_tests_properties(${arch}.wine.stop PROPERTIES FIXTURES_CLEANUP ${arch} TIMEOUT 30)
  add_run_tests(${arch} ${arch} ${ENV_PROGRAM} ${environment} ${WINE})
endforeach()
