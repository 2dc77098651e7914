# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The manual pages as mandoc reads them, and in the dev build the sources as
# clang-format and clang-tidy read them, compiled as this build compiles them,
# the shell files as their shells and shellcheck read them, and as reuse
# reads their copyright and licence, the documents against what they name,
# the bump command's refusals and writes, the test command, which with
# CI=true fails for a suite that it skips, and whose tries show what a
# failed test printed, and the scripts' clean-up stack.

if(NOT WIN32)
  # Any message fails.
  find_program(MANDOC mandoc)
  add_test(NAME manpages COMMAND ${MANDOC} -T lint -W warning ${PROJECT_SOURCE_DIR}/man/ones_tally.1
                                 ${PROJECT_SOURCE_DIR}/man/impar.1)
  set_tests_properties(manpages PROPERTIES FAIL_REGULAR_EXPRESSION "." ENVIRONMENT LC_ALL=C
                                           TIMEOUT 20 LABELS as-built)
endif()

if(CHECK_SOURCES)
  find_program(CLANG_FORMAT clang-format)
  find_program(CLANG_TIDY clang-tidy)
  file(GLOB sources ${PROJECT_SOURCE_DIR}/*/*.cpp ${PROJECT_SOURCE_DIR}/*/*.h
       ${PROJECT_SOURCE_DIR}/tests/*/*.cpp)
  add_test(NAME format COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  add_test(NAME tidy COMMAND ${CLANG_TIDY} -p ${PROJECT_BINARY_DIR} --quiet ${sources})
  find_program(REUSE reuse)
  add_test(NAME reuse COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/reuse.sh ${REUSE} ${PROJECT_SOURCE_DIR}
                               ${CMAKE_CURRENT_BINARY_DIR}/reuse)
  # clang-tidy takes GoogleTest's headers with it: some seconds a file on an
  # idle machine, minutes on one busy CPU.
  set_tests_properties(format reuse PROPERTIES TIMEOUT 120)
  set_tests_properties(tidy PROPERTIES TIMEOUT 900)
  # Every shell file, as its shell and shellcheck read it: seconds.
  find_program(SHELLCHECK shellcheck)
  add_test(NAME shell COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/shell.sh ${SHELLCHECK} ${PROJECT_SOURCE_DIR})
  set_tests_properties(shell PROPERTIES TIMEOUT 120)
  # What the documents name, the release command's options among them, is there.
  add_test(NAME documents COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/documents.sh ${PROJECT_SOURCE_DIR}
                                   ${CMAKE_CURRENT_BINARY_DIR}/documents)
  set_tests_properties(documents PROPERTIES TIMEOUT 60)
  # The bump command, in clones: seconds.
  add_test(NAME bump COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/bump.sh ${PROJECT_SOURCE_DIR}
                             ${CMAKE_CURRENT_BINARY_DIR}/bump)
  set_tests_properties(bump PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  add_test(NAME test_command.skipped_suite
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/skipped-suite.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/skipped-suite)
  set_tests_properties(test_command.skipped_suite PROPERTIES TIMEOUT 60)
  # What the tries of the test command show of a failed test: seconds.
  add_test(NAME test_command.failed_tests
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/failed-tests.sh ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/failed-tests)
  set_tests_properties(test_command.failed_tests PROPERTIES TIMEOUT 60)
  # The scripts' clean-up stack, on a failure and on signals: a second.
  add_test(NAME on_exit COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/on-exit.sh ${PROJECT_SOURCE_DIR}
                                ${CMAKE_CURRENT_BINARY_DIR}/on-exit)
  set_tests_properties(on_exit PROPERTIES TIMEOUT 60)
endif()
