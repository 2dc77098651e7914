# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# No package holds a private key, the throwaway signing key of the build
# least of all; and the .zip's impar.exe is signed, as an independent
# verifier reads it, unless signing was turned off on purpose, and is the
# same program as before it was signed: the same imports, version resource
# and manifest (runs.cmake runs it), with a timestamp that outlives its
# certificate. The installer is signed too, and carries the signed program. A throwaway certificate signs code alone, and its CA's
# key is gone.
find_program(OPENSSL openssl)
find_program(OSSLSIGNCODE osslsigncode)
set(signing_tests)
set(key)
if(throwaway)
  set(key --key ${throwaway}/key.pem)
endif()
foreach(kind ${package_kinds})
  add_test(NAME packages.${kind}.private_keys
           COMMAND sh ${PROJECT_SOURCE_DIR}/release/key-scan.sh ${OPENSSL} ${key}
                   ${package_dir}/${package_${kind}}.d)
  set_tests_properties(packages.${kind}.private_keys PROPERTIES FIXTURES_REQUIRED ${kind})
  list(APPEND signing_tests packages.${kind}.private_keys)
endforeach()

if(WIN32)
  set(signed ${zip_bin}/$<TARGET_FILE_NAME:impar>)
  set(tests)
  if(CODE_SIGNING OR CODE_SIGNING STREQUAL CODE_SIGNING_DEFAULT)
    add_test(NAME packages.zip.authenticode
             COMMAND sh ${test_lib}/authenticode.sh ${OSSLSIGNCODE} ${OPENSSL}
                     ${CMAKE_OBJDUMP} "${CODE_SIGNING_CA}" ${signed}
                     "${signing_record}/$<TARGET_FILE_NAME:impar>.unsigned"
                     ${package_dir}/${package_name}-impar.exe.p7s ${source_date})
    add_test(NAME packages.msi.authenticode
             COMMAND sh ${test_lib}/authenticode.sh ${OSSLSIGNCODE} ${OPENSSL}
                     ${CMAKE_OBJDUMP} "${CODE_SIGNING_CA}" ${package_dir}/${package_msi}
                     "${signing_record}/${package_msi}.unsigned"
                     ${package_dir}/${package_msi}.p7s ${source_date})
    list(APPEND tests packages.zip.authenticode packages.msi.authenticode)
    # Each signature's timestamp keeps it valid after the certificate
    # expires: wherever the build was told to stamp, whatever it made of
    # that. Signing again, as the control does, needs the key, which a
    # rebuild through the published signatures has not.
    if(stamped)
      add_test(NAME packages.zip.timestamp
               COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/timestamp.sh ${OSSLSIGNCODE} "${CODE_SIGNING_CA}"
                       "${CODE_SIGNING_TIMESTAMP_CA}" ${signing_settings} ${signed}
                       "${signing_record}/$<TARGET_FILE_NAME:impar>.unsigned" ${source_date} refusals)
      add_test(NAME packages.msi.timestamp
               COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/timestamp.sh ${OSSLSIGNCODE} "${CODE_SIGNING_CA}"
                       "${CODE_SIGNING_TIMESTAMP_CA}" ${signing_settings} ${package_dir}/${package_msi}
                       "${signing_record}/${package_msi}.unsigned" ${source_date})
      list(APPEND tests packages.zip.timestamp packages.msi.timestamp)
    endif()
    # What signs keys the signature record: five signings, seconds.
    add_test(NAME packages.zip.signature_record
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/record.sh ${OSSLSIGNCODE} ${OPENSSL} ${signing_settings}
                     "${signing_record}/$<TARGET_FILE_NAME:impar>.unsigned" ${source_date})
    list(APPEND tests packages.zip.signature_record)
  endif()
  # The throwaway timestamp authority, as the build serves it; seconds, ten
  # of them waiting for a slow start on purpose.
  add_test(NAME timestamp_authority
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/authority.sh ${OPENSSL} ${DEBIAN_PYTHON3}
                   ${CMAKE_CURRENT_BINARY_DIR}/authority)
  add_test(NAME packages.msi.program
           COMMAND ${CMAKE_COMMAND} -E compare_files ${msi_bin}/$<TARGET_FILE_NAME:impar> ${signed})
  list(APPEND tests packages.msi.program)
  add_test(NAME packages.zip.imports
           COMMAND sh ${test_lib}/imports.sh ${CMAKE_OBJDUMP} ${signed}
                   KERNEL32.dll msvcrt.dll)
  add_test(NAME packages.zip.version
           COMMAND ${DEBIAN_PYTHON3} ${test_lib}/pe_version.py ${signed}
                   ${PROJECT_VERSION} ${PROJECT_NAME} ${copyright})
  list(APPEND tests packages.zip.imports packages.zip.version)
  if(throwaway)
    add_test(NAME packages.zip.certificate
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/certificate.sh ${OPENSSL} ${throwaway})
    list(APPEND tests packages.zip.certificate)
  endif()
  set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED "zip;msi")
  list(APPEND signing_tests ${tests})
  # Three configurations and a build without tests, each seconds.
  add_test(NAME packages.unsigned
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/unsigned.sh ${OSSLSIGNCODE} ${PROJECT_SOURCE_DIR}
                   ${CMAKE_CURRENT_BINARY_DIR}/unsigned -- ${copy_cmake_args})
  set_tests_properties(packages.unsigned PROPERTIES TIMEOUT 600)
  # A releaser's code-signing key is in a token: a throwaway SoftHSM2 token
  # of the build tree's own signs a build of a copy, whose timestamps come
  # from named servers. Seconds.
  find_program(P11TOOL p11tool)
  find_file(SOFTHSM2_MODULE libsofthsm2.so PATHS /usr/lib/softhsm /usr/lib/x86_64-linux-gnu/softhsm
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(token_dir ${CMAKE_CURRENT_BINARY_DIR}/token)
  add_test(NAME packages.token.make
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/make-token.sh ${P11TOOL} ${OPENSSL} ${SOFTHSM2_MODULE} ${token_dir})
  add_test(NAME packages.token
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/token.sh ${OSSLSIGNCODE} ${P11TOOL} ${SOFTHSM2_MODULE} ${token_dir}
                   ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/token-build -- ${copy_cmake_args})
  set_tests_properties(packages.token.make PROPERTIES FIXTURES_SETUP token TIMEOUT 120)
  set_tests_properties(packages.token PROPERTIES FIXTURES_REQUIRED token TIMEOUT 600)
endif()
# The scan finds a key of each form that we make or accept.
find_program(GPG gpg)
add_test(NAME key_scan COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/key-forms.sh
                               ${CMAKE_CURRENT_BINARY_DIR}/key-forms.outside ${OPENSSL} ${GPG})
list(APPEND signing_tests key_scan)
set_tests_properties(${signing_tests} PROPERTIES ENVIRONMENT LC_ALL=C TIMEOUT 120)
if(WIN32)
  set_tests_properties(timestamp_authority PROPERTIES ENVIRONMENT LC_ALL=C TIMEOUT 300)
endif()
