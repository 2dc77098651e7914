# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run by CPack once a generator has made its packages. It writes each
# package's SBOM, PACKAGE.spdx.json, with its SHA-256 file, beside it, and
# beside the .zip the signature of its impar.exe, and beside the installer
# its own. The installer's SBOM names the files as it installs them, below
# Program Files, as msiextract unpacks them.

foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.(tar\\.gz|zip)$")
    set(root ${CPACK_TEMPORARY_DIRECTORY})
    cmake_path(GET root FILENAME top)
    set(prefix ./${top}/)
  elseif(package MATCHES "\\.msi$")
    set(root ${CPACK_TOPLEVEL_DIRECTORY}/msiextract)
    file(REMOVE_RECURSE ${root})
    execute_process(COMMAND msiextract -C ${root} ${package} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    set(root "${root}/Program Files")
    set(prefix ./)
  else()
    # The External generator's own record of the packaging.
    continue()
  endif()
  cmake_path(GET package FILENAME name)
  # A signed program's signature is published beside its package, for
  # rebuilders to attach to the program they build.
  set(signed)
  set(published ${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}-impar.exe.p7s)
  if(signing_record AND package MATCHES "\\.(zip|msi)$")
    # An install beside this packaging ("cmake --install") may be signing
    # the program into the record: read it in turn, as signings do.
    file(LOCK ${signing_record}/impar.exe.lock GUARD PROCESS TIMEOUT 600)
    file(COPY_FILE ${signing_record}/impar.exe.p7s ${published})
    set(signed ${signing_record} ${published})
  endif()
  if(signing_record AND package MATCHES "\\.msi$")
    file(COPY_FILE ${signing_record}/${name}.p7s ${CPACK_PACKAGE_DIRECTORY}/${name}.p7s)
  endif()
  set(sbom ${CPACK_PACKAGE_DIRECTORY}/${name}.spdx.json)
  execute_process(COMMAND ${licensing} sbom ${linked_parts} ${package} ${root} ${prefix}
                          ${CPACK_PACKAGE_NAME} ${CPACK_PACKAGE_VERSION} $ENV{SOURCE_DATE_EPOCH}
                          ${sbom} ${signed}
                  COMMAND_ERROR_IS_FATAL ANY)
  if(signed)
    file(LOCK ${signing_record}/impar.exe.lock RELEASE)
  endif()
  file(SHA256 ${sbom} sum)
  file(WRITE ${sbom}.sha256 "${sum}  ${name}.spdx.json\n")
endforeach()
