# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Included by the install step (code-signing.cmake sets its variables): signs
# the installed program, or attaches the published signature to it, and
# keeps the program as it was before, the signature alone and the
# certificates it is checked against in the folder record.
#
# The signature is kept and published as plain DER PKCS#7, which every
# reader takes. osslsigncode 2.5 (Debian 12) extracts the certificate table's
# entry, header and padding included, which 2.9 (Debian 13) refuses to
# attach, and attaches no DER: both go through PEM, which both read and write.
file(MAKE_DIRECTORY ${record})
file(COPY_FILE ${ca} ${record}/ca.pem)
cmake_path(GET program FILENAME name)
file(COPY_FILE ${program} ${record}/${name}.unsigned)
file(REMOVE ${program}.signed)
if(signature)
  execute_process(COMMAND ${openssl} pkcs7 -inform DER -in ${signature} -out ${record}/${name}.p7s.pem
                  COMMAND_ERROR_IS_FATAL ANY)
  # osslsigncode checks the signature it attaches against the CA.
  execute_process(COMMAND ${osslsigncode} attach-signature -sigin ${record}/${name}.p7s.pem
                          -CAfile ${ca} -in ${program} -out ${program}.signed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
else()
  execute_process(COMMAND ${osslsigncode} sign -h sha256 -n ${description} -time ${epoch}
                          ${credentials} -in ${program} -out ${program}.signed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
endif()
if(failed)
  file(REMOVE ${program}.signed)
  message(FATAL_ERROR "${name} could not be signed:\n${output}")
endif()
file(RENAME ${program}.signed ${program})
# As install() gives a program.
file(CHMOD ${program} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
file(REMOVE ${record}/${name}.p7s ${record}/${name}.p7s.pem)
execute_process(COMMAND ${osslsigncode} extract-signature -pem -in ${program}
                        -out ${record}/${name}.p7s.pem
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${openssl} pkcs7 -in ${record}/${name}.p7s.pem -outform DER
                        -out ${record}/${name}.p7s
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${record}/${name}.p7s.pem)
