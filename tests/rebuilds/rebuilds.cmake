# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Release builds made again from copies of the sources: under other
# conditions, they give the same programs and packages to the bit, and the
# packages record the date that the README gives; and the next version.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

set(built)
foreach(program ${programs})
  list(APPEND built ${program}/$<TARGET_FILE_NAME:${program}>)
endforeach()
foreach(package ${package_files})
  list(APPEND built ${package} ${package}.sha256 ${package}.spdx.json ${package}.spdx.json.sha256)
endforeach()

# What CPack makes. The .deb is Debian's build, dated and named by its
# changelog: packages.deb.records checks its date, and
# packages.deb.changelog.three_versions its rule over several versions, and
# CI's second release builds the next version's and upgrades to it.
set(cpack_packages ${package_files})
list(FILTER cpack_packages EXCLUDE REGEX "\\.deb$")

# Two builds without tests, the second on one CPU: seconds on an idle
# machine, and minutes when that CPU is busy. A test killed for its time
# leaves the second build's disorderfs mount behind; the cleanup ends it.
add_test(NAME reproducible
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/reproducible.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/reproducible ${built} -- ${copy_cmake_args})
add_test(NAME reproducible.cleanup
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/reproducible.sh clean
                 ${CMAKE_CURRENT_BINARY_DIR}/reproducible)
set_tests_properties(reproducible PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900
                                             FIXTURES_REQUIRED rebuild)
set_tests_properties(reproducible.cleanup PROPERTIES FIXTURES_CLEANUP rebuild TIMEOUT 120)

# Sources that are not a git checkout are dated by CHANGELOG.md, a checkout
# and git's archive of it by the last commit, and a date in the environment
# wins, for the .deb and its SBOM too; impar.exe is signed at that date.
add_test(NAME dates
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/dates.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/dates ${PROJECT_VERSION} ${cpack_packages} ${package_deb} --
                 ${copy_cmake_args})
# Six builds without tests.
set_tests_properties(dates PROPERTIES TIMEOUT 1200)

# The next version, made with the bump command in a scratch copy: what names
# the version names it. One build and its packages, without tests.
add_test(NAME next_version
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/next-version.sh ${PROJECT_SOURCE_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/next-version ${package_dir} ${cpack_packages} --
                 ${copy_cmake_args})
set_tests_properties(next_version PROPERTIES FIXTURES_REQUIRED packages TIMEOUT 900)
