# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The packages: a .tar.gz for Linux and a .zip and an installer for Windows,
# made by CPack, and the .deb, made by Debian's own tools (target deb), each
# with a SHA-256 file and an SBOM beside it, and the same to the bit for the
# same sources.

# The maintainers, as the project's identity names them.
file(STRINGS ${PROJECT_SOURCE_DIR}/identity.conf maintainer REGEX "^maintainer=")
string(REPLACE "maintainer=" "" maintainer "${maintainer}")

# One date for all that a package records: the time of the last commit when the
# sources are a git checkout or an archive that git made of one, and otherwise
# the date of this version in CHANGELOG.md. One set in the environment wins,
# here and when packaging.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md release_line
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9-]+$")
if(NOT release_line MATCHES "[0-9]+-[0-9]+-[0-9]+$")
  message(FATAL_ERROR "CHANGELOG.md has no entry for version ${PROJECT_VERSION}")
endif()
execute_process(COMMAND date -u -d ${CMAKE_MATCH_0} +%s OUTPUT_VARIABLE changelog_date
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The .deb is dated by its Debian changelog, as dpkg-buildpackage dates it.
include(${CMAKE_CURRENT_LIST_DIR}/deb/changelog-time.cmake)
changelog_time(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} deb_date)
# git archive writes the commit's time in place of this (.gitattributes).
set(archived_commit_time "$Format:%ct$")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE checkout OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE git_error)
  # Else a checkout that git does not trust would be dated by CHANGELOG.md.
  if(git_error MATCHES "dubious ownership")
    message(FATAL_ERROR "git does not read ${PROJECT_SOURCE_DIR}, which another user owns, so the packages "
                        "cannot be dated by its last commit: if you trust it, run "
                        "git config --global --add safe.directory ${PROJECT_SOURCE_DIR}")
  endif()
endif()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(source_date $ENV{SOURCE_DATE_EPOCH})
elseif(archived_commit_time MATCHES "^[0-9]+$")
  set(source_date ${archived_commit_time})
elseif(checkout STREQUAL PROJECT_SOURCE_DIR)
  execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct WORKING_DIRECTORY ${checkout}
                  OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  set(source_date ${changelog_date})
endif()

# Every package holds the programs, the manual pages and the README. The
# archives add LICENSE and CHANGELOG.md; the .deb has them as Debian wants
# them, a copyright file and its changelogs, which debhelper installs.
install(FILES README.md TYPE DOC)
install(FILES LICENSE CHANGELOG.md TYPE DOC COMPONENT archive)

# The programs of this build, and the notices of what they carry.
set(programs impar)
if(TARGET ones_tally)
  list(APPEND programs ones_tally)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

# Stripped programs, as CMake strips them, still carry the compiler's .comment
# section, which a Debian package should not, and the mingw strip writes the
# time of day into the PE header: strip them once more, dated. The .note.*
# sections (build ID, ABI tag) stay, as in Debian's own programs.
foreach(program ${programs})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        set(ENV{SOURCE_DATE_EPOCH} ${source_date})
      endif()
      execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/signing/code-signing.cmake)
endif()

set(CPACK_PACKAGE_VENDOR "The ${PROJECT_NAME} authors")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)

# The tests take the programs from programs and each package's name from
# package_name and package_files:
# CPack leaves CPACK_PACKAGE_FILE_NAME naming the source package.
set(package_name ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_FILE_NAME ${package_name})
# The archives are made by GNU tar and Info-ZIP: what CPack writes itself
# follows the builder's user,
# umask and directory order.
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/archive/cpack-archive.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack-post-build.cmake)
if(WIN32)
  set(CPACK_GENERATOR External)
  set(package_files ${package_name}.zip ${package_name}.msi)
else()
  set(CPACK_GENERATOR External)
  file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/deb/revision debian_revision REGEX "^[^#]" LIMIT_COUNT 1)
  set(debian_version ${PROJECT_VERSION}-${debian_revision})
  set(package_files ${package_name}.tar.gz ${PROJECT_NAME}_${debian_version}_amd64.deb)
  # The .deb from these sources and packaging/deb's debian/ folder, by
  # dpkg-buildpackage and debhelper, without the tests of its own build and
  # with the DEB_BUILD_OPTIONS of the environment.
  add_custom_target(deb
                    COMMAND sh -c "DEB_BUILD_OPTIONS=\"nocheck $DEB_BUILD_OPTIONS\" exec sh \"$0\" \"$1\" deb \"$2\""
                            ${CMAKE_CURRENT_LIST_DIR}/deb/debian-package.sh ${PROJECT_SOURCE_DIR}
                            ${PROJECT_BINARY_DIR}
                    VERBATIM)
endif()

# Each package installs the files of the programs and the archives, and the
# post-build script writes the SBOMs from the record of what is linked in.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @source_date@)
endif()
set(licensing "@licensing@")
set(linked_parts "@notices@/components.json")
set(signing_record "@signing_record@")
set(signing_settings "@signing_settings@")
set(CPACK_INSTALL_CMAKE_PROJECTS)
foreach(component Unspecified archive)
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "@PROJECT_BINARY_DIR@" @PROJECT_NAME@ ${component} /)
endforeach()
]])
include(CPack)
