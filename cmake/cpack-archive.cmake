# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run by CPack's External generator: packs the staged files as a .tar.gz (for
# Linux) or a .zip (for Windows) below a folder named like the package, with
# GNU tar and Info-ZIP. CPack's own archives record the builder's user and
# the order in which the file system lists a folder; these record what a
# distribution's do: owner root, modes 0755 and 0644, members sorted by name,
# every time SOURCE_DATE_EPOCH, in UTC.

set(name ${CPACK_PACKAGE_FILE_NAME})
cmake_path(GET CPACK_TEMPORARY_DIRECTORY PARENT_PATH staging)
set(epoch $ENV{SOURCE_DATE_EPOCH})

# CPack names Windows win32 or win64.
if(CPACK_SYSTEM_NAME MATCHES "^win")
  set(package ${staging}/${name}.zip)
  # zip has no option for the time it records: date the files themselves.
  # It writes times as local ones, so in UTC; -X leaves out the owner.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${staging}/${name}/*)
  list(SORT files)
  string(REPLACE ";" "\n" list "${files}")
  file(WRITE ${staging}/files "${list}\n")
  file(REMOVE ${package})
  execute_process(COMMAND touch --no-dereference -d @${epoch} ${files}
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${staging})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 zip -q -X -9 -@ ${package}
                  INPUT_FILE ${staging}/files
                  WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
else()
  set(package ${staging}/${name}.tar.gz)
  execute_process(COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner
                          --mtime=@${epoch} --mode=u=rwX,go=rX --format=gnu -cf - ${name}
                  COMMAND gzip -n -9
                  OUTPUT_FILE ${package}
                  WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${package})
