# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# changelog_time(CHANGELOG VERSION VAR) sets VAR to the time, in seconds,
# at which the Debian changelog dates the entry of VERSION in CHANGELOG.md,
# and so dpkg-buildpackage the .deb: midnight UTC of its date, and a second
# later for each older entry of that day, so that each entry is later than
# the one below it, as Debian's tools want when versions are released on
# one day.
function(changelog_time changelog version var)
  file(STRINGS ${changelog} headings REGEX "^## \\[[^]]+\\] - [0-9]+-[0-9]+-[0-9]+$")
  set(date)
  set(older 0)
  foreach(heading IN LISTS headings)
    string(REGEX REPLACE "^## \\[([^]]+)\\] - (.*)$" "\\1;\\2" fields "${heading}")
    list(GET fields 0 entry)
    list(GET fields 1 day)
    if(date)
      if(day STREQUAL date)
        math(EXPR older "${older} + 1")
      endif()
    elseif(entry STREQUAL version)
      set(date ${day})
    endif()
  endforeach()
  if(NOT date)
    message(FATAL_ERROR "${changelog} has no entry for version ${version}")
  endif()
  execute_process(COMMAND date -u -d ${date} +%s OUTPUT_VARIABLE midnight OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  math(EXPR seconds "${midnight} + ${older}")
  set(${var} ${seconds} PARENT_SCOPE)
endfunction()
