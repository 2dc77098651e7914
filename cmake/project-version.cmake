# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Prints the version that the project() call of a CMakeLists.txt names, as
# CMake parses that call: over any number of lines, quoted or not.
#
# usage: cmake -D FILE=CMakeLists.txt -P project-version.cmake

# A macro runs in the scope of its caller, so its return() leaves FILE at its
# project() call, before anything that needs a configured build.
macro(project)
  cmake_parse_arguments(called "" VERSION "" ${ARGN})
  set(version "${called_VERSION}")
  return()
endmacro()
include(${FILE})
if(NOT version)
  message(FATAL_ERROR "${FILE} names no version in a project() call")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${version})
