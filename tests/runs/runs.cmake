# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Everything that runs the programs of this build: the B2 table, each program
# however it is started (standard output byte for byte, standard error and the
# exit status), and the programs taken out of each package (packages.cmake).

# What each program writes, byte for byte.
set(expected_output ${CMAKE_CURRENT_LIST_DIR}/output)
set(run_program sh ${CMAKE_CURRENT_LIST_DIR}/run_program.sh)

# A run of them is named by NAME (none on this machine), needs the fixture
# FIXTURE (none on this machine) and starts the programs with EMULATOR. Each
# program is done in milliseconds, under Wine in a second on one busy CPU:
# half a minute means that it hangs.
set(run_timeout 30)
function(add_run_tests name fixture)
  set(emulator ${ARGN})
  set(prefix)
  if(name)
    set(name ${name}.)
    set(prefix TEST_PREFIX ${name})
  endif()
  # GoogleTest takes the emulator from the target when it is called, so each
  # run lists and runs the table its own way. The listing is part of the
  # build, not of a test run, in a prefix that the build made, where Wine
  # starts its server and services: seconds, and ten times that on one busy
  # CPU. Each case is named as b2_test names it, by its value.
  set_property(TARGET b2_test PROPERTY CROSSCOMPILING_EMULATOR ${emulator})
  set(properties TIMEOUT ${run_timeout})
  # Runs on this machine need the build alone: the Debian package's build
  # runs them too.
  set(own_runs)
  if(fixture)
    list(APPEND properties FIXTURES_REQUIRED ${fixture})
  else()
    list(APPEND properties LABELS as-built)
  endif()
  gtest_discover_tests(b2_test ${prefix} NO_PRETTY_VALUES DISCOVERY_MODE POST_BUILD
                       DISCOVERY_TIMEOUT 180 PROPERTIES ${properties})
  set(tests)
  foreach(program ${programs})
    foreach(how plain args stdin noenv full closed)
      add_test(NAME ${name}${program}.${how}
               COMMAND ${run_program} ${how} ${program} ${expected_output}/${program}
                       ${emulator} $<TARGET_FILE:${program}>)
      set_tests_properties(${name}${program}.${how} PROPERTIES FIXTURES_REQUIRED "${fixture}")
      list(APPEND tests ${name}${program}.${how})
      list(APPEND own_runs ${name}${program}.${how})
    endforeach()
    # As packaged: stripped, and impar.exe signed.
    foreach(kind ${package_kinds})
      foreach(how plain full)
        set(test ${name}packages.${kind}.${program}.${how})
        add_test(NAME ${test}
                 COMMAND ${run_program} ${how} ${program} ${expected_output}/${program}
                         ${emulator} ${${kind}_bin}/$<TARGET_FILE_NAME:${program}>)
        set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${kind};${fixture}")
        list(APPEND tests ${test})
      endforeach()
    endforeach()
  endforeach()
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${run_timeout})
  if(NOT fixture)
    set_tests_properties(${own_runs} PROPERTIES LABELS as-built)
  endif()
endfunction()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
else()
  add_run_tests("" "")
endif()
