# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run as cmake -D OPENSSL=... -D DIR=... -P throwaway-timestamp-authority.cmake:
# makes a throwaway RFC 3161 timestamp authority, for the signatures that a
# throwaway certificate makes: a CA of its own, and a certificate that it
# issued for timestamping alone (its extended key usage, critical), whose
# key the authority keeps. DIR gets ca.pem, cert.pem, key.pem and the tsa.cnf
# that "openssl ts -reply" reads; timestamp-authority.py serves it.
set(ROLE timestamp)
set(USAGE "critical, timeStamping")
include(${CMAKE_CURRENT_LIST_DIR}/throwaway-certificate.cmake)
file(WRITE ${DIR}/tsa.cnf [[
[ tsa ]
default_tsa = throwaway
[ throwaway ]
serial = ./serial
crypto_device = builtin
signer_cert = ./cert.pem
certs = ./ca.pem
signer_key = ./key.pem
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
