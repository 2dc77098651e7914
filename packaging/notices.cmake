# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The licence notices of what the programs carry of other people's code. Each
# program's link leaves a map file of what the linker took in; from the maps,
# licensing.py finds the Debian packages that the code came from and copies
# their copyright files. The archives carry those in doc/notices/, the .deb a
# copyright file of its own that names them (debian/rules installs it), and
# each package's SBOM is written from the same record.
find_program(DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(licensing ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/licensing.py)
set(notices ${PROJECT_BINARY_DIR}/notices)

set(linked)
foreach(program ${programs})
  target_link_options(${program} PRIVATE LINKER:-Map=$<TARGET_FILE:${program}>.map)
  list(APPEND linked $<TARGET_FILE:${program}> $<TARGET_FILE:${program}>.map)
endforeach()
add_custom_command(OUTPUT ${notices}/components.json ${notices}/copyright
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${notices}
                   COMMAND ${licensing} notices ${notices} ${CMAKE_OBJDUMP}
                           ${PROJECT_SOURCE_DIR}/LICENSE ${linked}
                   DEPENDS ${programs} ${CMAKE_CURRENT_LIST_DIR}/licensing.py LICENSE
                   VERBATIM)
add_custom_target(notices ALL DEPENDS ${notices}/components.json)

install(DIRECTORY ${notices}/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/notices COMPONENT archive
        FILES_MATCHING PATTERN "*.copyright")
