# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run as cmake -D OPENSSL=... -D DIR=... -P throwaway-timestamp-authority.cmake:
# makes a throwaway RFC 3161 timestamp authority, for the signatures that a
# throwaway certificate makes: a CA of its own, and a certificate that it
# issued for timestamping alone (its extended key usage, critical). DIR gets
# ca.pem, tsa.pem, tsa.key and the tsa.cnf that "openssl ts -reply" reads;
# the CA's own key is not kept. timestamp-authority.py serves it.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(WRITE ${DIR}/timestamping.cnf [[
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
]])
file(WRITE ${DIR}/tsa.cnf [[
[ tsa ]
default_tsa = throwaway
[ throwaway ]
serial = ./serial
crypto_device = builtin
signer_cert = ./tsa.pem
certs = ./ca.pem
signer_key = ./tsa.key
signer_digest = sha256
default_policy = 1.3.6.1.4.1.0.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = no
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
]])
file(WRITE ${DIR}/serial "01\n")
set(quiet OUTPUT_QUIET ERROR_VARIABLE errors COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${DIR})
execute_process(COMMAND ${OPENSSL} req -x509 -newkey rsa:3072 -sha256 -nodes -days 3650
                        -subj "/CN=bitfacts throwaway timestamp CA" -keyout ca.key -out ca.pem
                        -addext "basicConstraints = critical, CA:TRUE"
                        -addext "keyUsage = critical, keyCertSign, cRLSign" ${quiet})
execute_process(COMMAND ${OPENSSL} req -new -newkey rsa:3072 -sha256 -nodes
                        -subj "/CN=bitfacts throwaway timestamp authority" -keyout tsa.key
                        -out tsa.csr ${quiet})
execute_process(COMMAND ${OPENSSL} x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -set_serial 1
                        -days 3650 -sha256 -extfile timestamping.cnf -out tsa.pem ${quiet})
file(REMOVE ${DIR}/ca.key ${DIR}/tsa.csr ${DIR}/timestamping.cnf)
