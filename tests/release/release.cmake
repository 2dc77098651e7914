# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# What the release command reckons by itself, with its own functions, in the
# dev build; the release proves the rest where users install it.
if(NOT CHECK_SOURCES)
  return()
endif()
# The keys' last valid day, and the retired keys through four changes of
# key: seconds.
add_test(NAME release.keys COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/keys.sh ${PROJECT_SOURCE_DIR}
                                   ${CMAKE_CURRENT_BINARY_DIR}/release-keys)
set_tests_properties(release.keys PROPERTIES ENVIRONMENT LC_ALL=C TIMEOUT 120)
# A tree with busy mounts below it, removed, and nothing outside it: seconds.
add_test(NAME release.remove_tree COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/remove-tree.sh ${PROJECT_SOURCE_DIR}
                                          ${CMAKE_CURRENT_BINARY_DIR}/remove-tree)
set_tests_properties(release.remove_tree PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
# The proof's index and its checks agree: a second.
add_test(NAME release.proof_index COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/proof-index.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(release.proof_index PROPERTIES TIMEOUT 60)
# RELEASING.md's checklist, step after step, up to the release command's
# check, for a first release and the next: seconds.
add_test(NAME release.checklist COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/checklist.sh ${PROJECT_SOURCE_DIR}
                                        ${CMAKE_CURRENT_BINARY_DIR}/checklist)
set_tests_properties(release.checklist PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# The release command as RELEASING.md gives it, settings and options as
# written there, up to its check: seconds.
add_test(NAME release.guide COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/guide.sh ${PROJECT_SOURCE_DIR}
                                    ${CMAKE_CURRENT_BINARY_DIR}/guide)
set_tests_properties(release.guide PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
# A run of its own, as the release makes, killed, beside another, and sent
# TERM: seconds.
add_test(NAME release.killed-run COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/killed-run.sh ${PROJECT_SOURCE_DIR}
                                         ${CMAKE_CURRENT_BINARY_DIR}/killed-run)
set_tests_properties(release.killed-run PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
# A rehearsal in a TMPDIR too small for it, refused before anything: seconds.
add_test(NAME release.full-disk COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/full-disk.sh ${PROJECT_SOURCE_DIR}
                                        ${CMAKE_CURRENT_BINARY_DIR}/full-disk)
set_tests_properties(release.full-disk PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
