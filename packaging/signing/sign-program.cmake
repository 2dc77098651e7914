# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Included by the install step (code-signing.cmake sets its variables): signs
# the installed program, with a timestamp when servers are named or the
# throwaway authority is there, or attaches the published signature to it;
# a key in a token is checked first, so that what is wrong with it fails in
# one line before anything is signed;
# and keeps the program as it was before, the signature alone and the
# certificates it is checked against in the folder record.
#
# The signature is kept and published as plain DER PKCS#7, which every
# reader takes. osslsigncode 2.5 (Debian 12) extracts the certificate table's
# entry, header and padding included, which 2.9 (Debian 13) refuses to
# attach, and attaches no DER: both go through PEM, which both read and write.
file(MAKE_DIRECTORY ${record})
cmake_path(GET program FILENAME name)
# Installs and packagings side by side take turns at the record, or each
# would sign anew.
file(LOCK ${record}/${name}.lock GUARD PROCESS TIMEOUT 600)
file(COPY_FILE ${ca} ${record}/ca.pem)
if(token_chain AND NOT signature)
  # Signings take turns at the token too: a token, or SoftHSM2's files,
  # serve one login at a time.
  file(LOCK ${token_chain}.lock GUARD PROCESS TIMEOUT 600)
  execute_process(COMMAND ${check_token} "${token_key}" "${pin_file}" "${token_certificate}" ${token_chain}
                  RESULT_VARIABLE failed ERROR_VARIABLE why ERROR_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(NOTICE "${name} is not signed: ${why}")
    message(FATAL_ERROR "The code-signing key in the token cannot sign, as the line above says.")
  endif()
endif()
# A program is signed once: the same program installed or packaged again,
# to be signed the same way, gets the signature it got, timestamp and all.
set(signed_with "${description} ${epoch} ${credentials} ${timestamp_servers} ${timestamp_authority}")
# The certificate and the authority, by their contents: a new one at the
# same path signs anew.
set(option)
foreach(item IN LISTS credentials)
  if(option MATCHES "^-(certs|pkcs12)$")
    file(SHA256 ${item} sum)
    string(APPEND signed_with " ${sum}")
  endif()
  set(option ${item})
endforeach()
if(timestamp_authority)
  foreach(file ca.pem cert.pem)
    file(SHA256 ${timestamp_authority}/${file} sum)
    string(APPEND signed_with " ${sum}")
  endforeach()
endif()
if(NOT signature AND EXISTS ${record}/${name}.signed-with AND EXISTS ${record}/${name}.p7s)
  file(READ ${record}/${name}.signed-with recorded)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${program} ${record}/${name}.unsigned
                  RESULT_VARIABLE changed)
  if(recorded STREQUAL signed_with AND NOT changed)
    file(COPY_FILE ${record}/${name}.p7s ${record}/${name}.p7s.before)
    set(signature ${record}/${name}.p7s.before)
  endif()
endif()
file(REMOVE ${record}/${name}.signed-with)
file(COPY_FILE ${program} ${record}/${name}.unsigned)
file(REMOVE ${program}.signed)
set(stamp)
if(signature)
  execute_process(COMMAND ${openssl} pkcs7 -inform DER -in ${signature} -out ${record}/${name}.p7s.pem
                  COMMAND_ERROR_IS_FATAL ANY)
  # osslsigncode checks the signature it attaches against the CA.
  execute_process(COMMAND ${osslsigncode} attach-signature -sigin ${record}/${name}.p7s.pem
                          -CAfile ${ca} -in ${program} -out ${program}.signed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
else()
  # Each server in turn, until one answers; the throwaway authority is
  # served for as long as it signs.
  set(servers "${timestamp_servers}")
  set(serve)
  if(timestamp_authority)
    if(NOT servers)
      set(servers @url@)
    endif()
    set(serve ${serve_timestamps} ${timestamp_authority} ${openssl} ${python3})
  endif()
  set(pin)
  if(token_chain AND pin_file)
    set(pin COMMAND head -n 1 ${pin_file})
  endif()
  if(NOT servers)
    set(servers none)
  endif()
  foreach(server IN LISTS servers)
    set(stamp -ts ${server})
    if(server STREQUAL "none")
      set(stamp)
    endif()
    file(REMOVE ${program}.signed)
    execute_process(${pin} COMMAND ${serve} ${osslsigncode} sign -h sha256 -n ${description} -time ${epoch}
                            ${stamp} ${credentials} -in ${program} -out ${program}.signed
                    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
    if(NOT failed)
      break()
    endif()
  endforeach()
  if(failed AND stamp)
    file(REMOVE ${program}.signed)
    list(TRANSFORM servers REPLACE "^@url@$" "the throwaway timestamp authority in ${timestamp_authority}")
    string(REPLACE ";" ", " servers "${servers}")
    message(NOTICE "${name} could not be signed with a timestamp from any of: ${servers}.")
    message(FATAL_ERROR "${name} is not signed:\n${output}")
  endif()
endif()
if(failed)
  file(REMOVE ${program}.signed)
  message(FATAL_ERROR "${name} could not be signed:\n${output}")
endif()
file(RENAME ${program}.signed ${program})
# As install() gives a program.
file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
file(REMOVE ${record}/${name}.p7s ${record}/${name}.p7s.pem ${record}/${name}.p7s.before)
execute_process(COMMAND ${osslsigncode} extract-signature -pem -in ${program}
                        -out ${record}/${name}.p7s.pem
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${openssl} pkcs7 -in ${record}/${name}.p7s.pem -outform DER
                        -out ${record}/${name}.p7s
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${record}/${name}.signed-with "${signed_with}")
if(stamp)
  # Microsoft's attribute for an RFC 3161 countersignature.
  execute_process(COMMAND ${openssl} pkcs7 -print -in ${record}/${name}.p7s.pem
                  OUTPUT_VARIABLE printed COMMAND_ERROR_IS_FATAL ANY)
  if(NOT printed MATCHES "1\\.3\\.6\\.1\\.4\\.1\\.311\\.3\\.3\\.1")
    file(REMOVE ${program} ${record}/${name}.p7s)
    message(FATAL_ERROR "${name}'s signature carries no timestamp, though one was asked for")
  endif()
endif()
file(REMOVE ${record}/${name}.p7s.pem)
