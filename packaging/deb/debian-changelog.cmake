# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Writes CHANGELOG.md's released versions as a Debian changelog.
#
# usage: cmake -D CHANGELOG=FILE -D PACKAGE=NAME -D VERSION=X.Y.Z [-D REVISION=N]
#              -D MAINTAINER="NAME <ADDRESS>" -D OUTPUT=FILE -P debian-changelog.cmake
#
# Each "## [X.Y.Z] - DATE" heading starts an entry, versioned X.Y.Z-N with a
# Debian REVISION, its "### Kind" headings
# become lines of their own, and its list items become Debian's "*" items.
# The newest entry must be VERSION. Each entry is dated as changelog_time
# says.

include(${CMAKE_CURRENT_LIST_DIR}/changelog-time.cmake)
file(STRINGS ${CHANGELOG} lines)
set(revision)
if(REVISION)
  set(revision -${REVISION})
endif()
set(out "")
set(entry "")

function(close_entry)
  if(entry)
    changelog_time(${CHANGELOG} ${entry} seconds)
    execute_process(COMMAND date -u -R -d @${seconds} OUTPUT_VARIABLE when
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND out "\n -- ${MAINTAINER}  ${when}\n")
    set(out "${out}" PARENT_SCOPE)
  endif()
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^## \\[([^]]+)\\] - ([0-9-]+)$")
    close_entry()
    set(entry ${CMAKE_MATCH_1})
    if(out STREQUAL "" AND NOT entry STREQUAL VERSION)
      message(FATAL_ERROR "The newest entry of ${CHANGELOG} is ${entry}, not ${VERSION}")
    endif()
    if(NOT out STREQUAL "")
      string(APPEND out "\n")
    endif()
    string(APPEND out "${PACKAGE} (${entry}${revision}) unstable; urgency=medium\n")
  elseif(line MATCHES "^## ")
    # Unreleased changes are no part of a package.
    close_entry()
    set(entry "")
  elseif(entry STREQUAL "")
    # Not within a released version.
  elseif(line MATCHES "^### (.*)")
    string(APPEND out "\n  ${CMAKE_MATCH_1}:\n")
  elseif(line MATCHES "^- (.*)")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
if(out STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG} has no released version")
endif()
file(WRITE ${OUTPUT} "${out}")
