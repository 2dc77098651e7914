# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run by CPack's External generator: packs the staged files as a .tar.gz (for
# Linux) or a .zip (for Windows) below a folder named like the package, with
# GNU tar and Info-ZIP; and for Windows makes of them the installer too,
# signed as impar.exe is. CPack's own archives record the builder's user and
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
  set(installer ${staging}/${name}.msi)
  execute_process(COMMAND ${CMAKE_COMMAND} -D TREE=${staging}/${name} -D OUTPUT=${installer}
                          -D VERSION=${CPACK_PACKAGE_VERSION} -D EPOCH=${epoch}
                          -D VENDOR=${CPACK_PACKAGE_VENDOR}
                          -P ${CMAKE_CURRENT_LIST_DIR}/../msi/msi-package.cmake
                  COMMAND_ERROR_IS_FATAL ANY)
  if(signing_settings)
    include(${signing_settings})
    set(program ${installer})
    set(description ${CPACK_PACKAGE_NAME})
    set(signature)
    if(published)
      if(NOT published MATCHES "-impar\\.exe\\.p7s$")
        message(FATAL_ERROR "${published}: the published signatures keep their names, "
                            "PACKAGE-impar.exe.p7s and beside it PACKAGE.msi.p7s")
      endif()
      string(REGEX REPLACE "-impar\\.exe\\.p7s$" ".msi.p7s" signature ${published})
    endif()
    include(${sign_program})
    file(CHMOD ${installer} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  list(APPEND package ${installer})
else()
  set(package ${staging}/${name}.tar.gz)
  execute_process(COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner
                          --mtime=@${epoch} --mode=u=rwX,go=rX --format=gnu -cf - ${name}
                  COMMAND gzip -n -9
                  OUTPUT_FILE ${package}
                  WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${package})
