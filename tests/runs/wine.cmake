# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The Windows programs run under Wine as on 32-bit Windows, and as on 64-bit
# Windows, where a 32-bit program runs under WoW64; each in a prefix of its
# own in the build tree, named after it, and another, ARCH.installer, that
# installer.cmake's test uses up. Wine makes a new prefix's folder, but not
# the folders above it. It wants a run-time folder of the user's own, as a
# desktop session has, and says so when there is none. wine.sh does Wine's own steps, and leaves
# nothing of Wine outside the build tree.
set(runtime ${CMAKE_BINARY_DIR}/wine/runtime)
file(MAKE_DIRECTORY ${runtime})
file(CHMOD ${runtime} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(wine_steps sh ${CMAKE_CURRENT_LIST_DIR}/wine.sh)
set(prefixes)
set(stop_servers)
foreach(arch win32 win64)
  set(prefix ${CMAKE_BINARY_DIR}/wine/${arch})
  # Debian 13's Wine crashes when TMPDIR is set.
  set(environment -u TMPDIR WINEDEBUG=-all WINEPREFIX=${prefix} WINEARCH=${arch}
                  XDG_RUNTIME_DIR=${runtime})
  # Making a prefix takes Wine seconds on an idle machine and minutes on a
  # busy CPU, once: the build does it, so that no timed test or listing waits
  # for it, and keeps Wine's words in a log.
  set(installer_prefix ${prefix}.installer)
  foreach(made ${prefix} ${installer_prefix})
    string(REPLACE ${prefix} ${made} made_environment "${environment}")
    add_custom_command(OUTPUT ${made}/system.reg
                       COMMAND ${ENV_PROGRAM} ${made_environment} sh -c
                               "\"$@\" make >\"$0\" 2>&1 || { cat \"$0\"; exit 1; }"
                               ${made}.log ${wine_steps}
                       DEPENDS ${CMAKE_CURRENT_LIST_DIR}/wine.sh
                       COMMENT "Making the Wine prefix ${made}"
                       VERBATIM)
    list(APPEND prefixes ${made}/system.reg)
  endforeach()
  # For the installer's tests (installer.cmake).
  string(REPLACE ${prefix} ${installer_prefix} wine_installer_environment_${arch} "${environment}")
  # Wine starts a wineserver for each program it runs unless one is already
  # up; one kept up for the whole run makes each program take milliseconds,
  # not seconds, and ends by itself two minutes after the last, should the
  # run be ended before its stop. The prefix's background processes start
  # here too. Ending the server ends every Wine process of the prefix, a
  # hung test's too.
  # Wine that the start found running, and ended, is a fault of its own:
  # whatever left it is named by what it left.
  add_test(NAME ${arch}.wine.start COMMAND ${ENV_PROGRAM} ${environment} ${wine_steps} start)
  add_test(NAME ${arch}.wine.none_left_running COMMAND ${ENV_PROGRAM} ${environment} ${wine_steps} found)
  add_test(NAME ${arch}.wine.stop COMMAND ${ENV_PROGRAM} ${environment} ${wine_steps} stop)
  # Each is seconds in a prefix that is made; more on a busy CPU.
  set_tests_properties(${arch}.wine.start PROPERTIES FIXTURES_SETUP ${arch} TIMEOUT 300)
  set_tests_properties(${arch}.wine.none_left_running PROPERTIES FIXTURES_REQUIRED ${arch} TIMEOUT 60)
  set_tests_properties(${arch}.wine.stop PROPERTIES FIXTURES_CLEANUP ${arch} TIMEOUT 60)
  add_run_tests(${arch} ${arch} ${ENV_PROGRAM} ${environment} ${WINE})
  list(APPEND stop_servers COMMAND ${ENV_PROGRAM} ${environment} ${wine_steps} stop)
endforeach()
add_custom_target(wine_prefixes ALL DEPENDS ${prefixes})
# The table is listed, as the build goes, in the prefixes; the servers that
# the listings started end with it.
add_dependencies(b2_test wine_prefixes)
add_custom_command(TARGET b2_test POST_BUILD ${stop_servers} VERBATIM)

# A prefix whose first boot fails is made anew, once: seconds.
add_test(NAME wine.boot_again
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-boot.sh ${CMAKE_CURRENT_LIST_DIR}/wine.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/wine-boot)
set_tests_properties(wine.boot_again PROPERTIES TIMEOUT 60)
# Another build's Wine, in a root of its own, at this build's paths. Only
# root may make the root; seconds.
add_test(NAME wine.other_root
         COMMAND ${ENV_PROGRAM} -u TMPDIR sh ${CMAKE_CURRENT_LIST_DIR}/other-root.sh
                 ${CMAKE_CURRENT_LIST_DIR}/wine.sh ${PROJECT_SOURCE_DIR}/tests/leftovers.sh
                 ${CMAKE_CURRENT_BINARY_DIR}/other-root)
set_tests_properties(wine.other_root PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
