# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run as cmake -D OPENSSL=... -D DIR=... -P throwaway-certificate.cmake:
# makes a throwaway certificate authority and a code-signing certificate that
# it issued (RSA 3072, SHA-256), for a build or a release that no real
# certificate was named for. DIR gets ca.pem, cert.pem and key.pem; the CA's
# own key is not kept, so that nothing else can be issued under it. Included
# with ROLE and USAGE set, it makes such a certificate for another use.
if(NOT DEFINED ROLE)
  set(ROLE "code signing")
  set(USAGE codeSigning)
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(WRITE ${DIR}/usage.cnf "basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = ${USAGE}
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
")
set(quiet OUTPUT_QUIET ERROR_VARIABLE errors COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${DIR})
execute_process(COMMAND ${OPENSSL} req -x509 -newkey rsa:3072 -sha256 -nodes -days 3650
                        -subj "/CN=bitfacts throwaway ${ROLE} CA" -keyout ca.key -out ca.pem
                        -addext "basicConstraints = critical, CA:TRUE"
                        -addext "keyUsage = critical, keyCertSign, cRLSign" ${quiet})
execute_process(COMMAND ${OPENSSL} req -new -newkey rsa:3072 -sha256 -nodes
                        -subj "/CN=bitfacts throwaway ${ROLE}" -keyout key.pem -out cert.csr
                        ${quiet})
execute_process(COMMAND ${OPENSSL} x509 -req -in cert.csr -CA ca.pem -CAkey ca.key -set_serial 1
                        -days 3650 -sha256 -extfile usage.cnf -out cert.pem ${quiet})
file(REMOVE ${DIR}/ca.key ${DIR}/cert.csr ${DIR}/usage.cnf)
