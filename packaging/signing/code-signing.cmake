# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# impar.exe is signed with Authenticode (SHA-256, dated SOURCE_DATE_EPOCH)
# as it is installed, so that the .zip and the installer carry it signed;
# the installer is signed as it is packaged. Each signature carries an RFC
# 3161 timestamp from the first of the timestamp servers named that answers,
# which keeps it valid once the certificate has expired; with none named,
# and a certificate named, it carries none. The certificate is the one
# named here, a PEM chain and key, a PKCS#12 file, or a key in a PKCS#11
# token (a USB token, an HSM or a cloud KMS: the key never leaves it) with
# its chain from a file or from the token, by default from the environment;
# with none named, a throwaway one that the build makes. A
# rebuilder, who has no key, names the published signature instead: it is
# attached to the rebuilt program, which then is the released one to the
# bit; the installer's, PACKAGE.msi.p7s, is taken from beside it.

# Off on purpose only: a build that was not told records the option's
# default, and where that is off its tests still check for a signature.
if(NOT DEFINED CACHE{CODE_SIGNING})
  set(defaulted TRUE)
endif()
option(CODE_SIGNING "Sign impar.exe as it is installed (off: for builds that are no release)" ON)
if(defaulted)
  set(CODE_SIGNING_DEFAULT ${CODE_SIGNING} CACHE INTERNAL "What CODE_SIGNING took, not given")
endif()
if(NOT CODE_SIGNING)
  set(signing_record)
  set(signing_settings)
  return()
endif()
find_program(OSSLSIGNCODE osslsigncode REQUIRED)
find_program(OPENSSL openssl REQUIRED)
set(CODE_SIGNING_CERT "$ENV{BITFACTS_SIGNING_CERT}" CACHE FILEPATH
    "PEM certificate chain to sign impar.exe with")
set(CODE_SIGNING_KEY "$ENV{BITFACTS_SIGNING_KEY}" CACHE FILEPATH "PEM private key of that certificate")
set(CODE_SIGNING_PKCS12 "$ENV{BITFACTS_SIGNING_PKCS12}" CACHE FILEPATH
    "PKCS#12 file to sign impar.exe with, instead of a PEM chain and key")
set(CODE_SIGNING_PASSWORD_FILE "$ENV{BITFACTS_SIGNING_PASSWORD_FILE}" CACHE FILEPATH
    "File whose first line is the password of the PKCS#12 file")
set(CODE_SIGNING_PKCS11_MODULE "$ENV{BITFACTS_SIGNING_PKCS11_MODULE}" CACHE FILEPATH
    "PKCS#11 module of the token that holds the code-signing key")
set(CODE_SIGNING_PKCS11_KEY "$ENV{BITFACTS_SIGNING_PKCS11_KEY}" CACHE STRING
    "RFC 7512 URI of that key in the token (the certificate chain from CODE_SIGNING_CERT, or the token)")
set(CODE_SIGNING_PIN_FILE "$ENV{BITFACTS_SIGNING_PIN_FILE}" CACHE FILEPATH
    "File whose first line is the token's PIN")
set(CODE_SIGNING_PUBLISHED "$ENV{BITFACTS_SIGNING_PUBLISHED}" CACHE FILEPATH
    "Published signature of impar.exe to attach, instead of signing")
set(CODE_SIGNING_CA "$ENV{BITFACTS_SIGNING_CA}" CACHE FILEPATH
    "Certificates to check signatures against (default: the throwaway CA, or the system's)")
set(CODE_SIGNING_TIMESTAMP_URL "$ENV{BITFACTS_TIMESTAMP_URL}" CACHE STRING
    "RFC 3161 timestamp servers to try in order, a list (default with the throwaway certificate: a throwaway one)")
set(CODE_SIGNING_TIMESTAMP_CA "$ENV{BITFACTS_TIMESTAMP_CA}" CACHE FILEPATH
    "Certificates to check timestamps against (default: the throwaway timestamp CA, or the system's)")

# What was signed with, for the tests: the signature, the program before it
# was signed and its checksum, kept when it is installed.
set(signing_record ${PROJECT_BINARY_DIR}/signature)
set(timestamp_authority)
set(token_chain)
if(CODE_SIGNING_PUBLISHED)
  set(credentials)
elseif(CODE_SIGNING_PKCS11_MODULE OR CODE_SIGNING_PKCS11_KEY)
  if(NOT CODE_SIGNING_PKCS11_MODULE OR NOT CODE_SIGNING_PKCS11_KEY)
    message(FATAL_ERROR "A key in a PKCS#11 token needs both its module and its URI: "
                        "BITFACTS_SIGNING_PKCS11_MODULE and BITFACTS_SIGNING_PKCS11_KEY in the "
                        "environment, or CODE_SIGNING_PKCS11_MODULE and CODE_SIGNING_PKCS11_KEY.")
  endif()
  find_program(P11TOOL p11tool REQUIRED)
  # The chain to sign with, as the token check leaves it: the one named, or the token's.
  set(token_chain ${PROJECT_BINARY_DIR}/token-chain.pem)
  # Its ";" are no list's.
  string(REPLACE ";" "\\;" key "${CODE_SIGNING_PKCS11_KEY}")
  set(credentials -pkcs11module ${CODE_SIGNING_PKCS11_MODULE} -certs ${token_chain} -key "${key}")
  if(CODE_SIGNING_PIN_FILE)
    # The PIN's first line, through a pipe.
    list(APPEND credentials -readpass /dev/stdin)
  endif()
elseif(CODE_SIGNING_PKCS12)
  set(credentials -pkcs12 ${CODE_SIGNING_PKCS12})
  if(CODE_SIGNING_PASSWORD_FILE)
    list(APPEND credentials -readpass ${CODE_SIGNING_PASSWORD_FILE})
  endif()
elseif(CODE_SIGNING_CERT AND CODE_SIGNING_KEY)
  set(credentials -certs ${CODE_SIGNING_CERT} -key ${CODE_SIGNING_KEY})
else()
  # Its key lives in the build tree and dies with it.
  set(throwaway ${PROJECT_BINARY_DIR}/throwaway-certificate)
  add_custom_command(OUTPUT ${throwaway}/cert.pem ${throwaway}/key.pem ${throwaway}/ca.pem
                     COMMAND ${CMAKE_COMMAND} -D OPENSSL=${OPENSSL} -D DIR=${throwaway}
                             -P ${CMAKE_CURRENT_LIST_DIR}/throwaway-certificate.cmake
                     DEPENDS ${CMAKE_CURRENT_LIST_DIR}/throwaway-certificate.cmake
                     COMMENT "Making a throwaway code-signing certificate" VERBATIM)
  set(credentials -certs ${throwaway}/cert.pem -key ${throwaway}/key.pem)
  if(NOT CODE_SIGNING_CA)
    set(CODE_SIGNING_CA ${throwaway}/ca.pem)
  endif()
  # Its signatures are stamped by a throwaway authority of the build's own,
  # which signing serves for as long as it signs, unless servers are named.
  set(made ${throwaway}/cert.pem)
  if(NOT CODE_SIGNING_TIMESTAMP_URL)
    set(timestamp_authority ${PROJECT_BINARY_DIR}/throwaway-timestamp-authority)
    add_custom_command(OUTPUT ${timestamp_authority}/cert.pem
                       COMMAND ${CMAKE_COMMAND} -D OPENSSL=${OPENSSL} -D DIR=${timestamp_authority}
                               -P ${CMAKE_CURRENT_LIST_DIR}/throwaway-timestamp-authority.cmake
                       DEPENDS ${CMAKE_CURRENT_LIST_DIR}/throwaway-timestamp-authority.cmake
                               ${CMAKE_CURRENT_LIST_DIR}/throwaway-certificate.cmake
                       COMMENT "Making a throwaway timestamp authority" VERBATIM)
    list(APPEND made ${timestamp_authority}/cert.pem)
    if(NOT CODE_SIGNING_TIMESTAMP_CA)
      set(CODE_SIGNING_TIMESTAMP_CA ${timestamp_authority}/ca.pem)
    endif()
  endif()
  add_custom_target(throwaway_certificate ALL DEPENDS ${made})
endif()
if(NOT CODE_SIGNING_CA)
  set(CODE_SIGNING_CA /etc/ssl/certs/ca-certificates.crt)
endif()
if(NOT CODE_SIGNING_TIMESTAMP_CA)
  set(CODE_SIGNING_TIMESTAMP_CA /etc/ssl/certs/ca-certificates.crt)
endif()
# What the build was told its signatures must carry: a timestamp from the
# servers named, or from the throwaway authority for a throwaway certificate.
set(stamped FALSE)
if(credentials AND (CODE_SIGNING_TIMESTAMP_URL OR throwaway))
  set(stamped TRUE)
endif()

# What signs, for the install step and the packaging.
set(signing_settings ${PROJECT_BINARY_DIR}/signing.cmake)
file(CONFIGURE OUTPUT ${signing_settings} @ONLY CONTENT [[
set(osslsigncode "@OSSLSIGNCODE@")
set(openssl "@OPENSSL@")
set(credentials "@credentials@")
set(published "@CODE_SIGNING_PUBLISHED@")
set(ca "@CODE_SIGNING_CA@")
set(timestamp_servers "@CODE_SIGNING_TIMESTAMP_URL@")
set(timestamp_authority "@timestamp_authority@")
set(serve_timestamps sh "@CMAKE_CURRENT_LIST_DIR@/with-timestamp-authority.sh")
set(python3 "@DEBIAN_PYTHON3@")
# A key in a token: what checks it, and the chain that the check leaves.
set(token_chain "@token_chain@")
set(check_token sh "@CMAKE_CURRENT_LIST_DIR@/check-token.sh" "@P11TOOL@" "@OPENSSL@"
    "@CODE_SIGNING_PKCS11_MODULE@")
set(token_key [==[@CODE_SIGNING_PKCS11_KEY@]==])
set(pin_file "@CODE_SIGNING_PIN_FILE@")
set(token_certificate "@CODE_SIGNING_CERT@")
set(record "@signing_record@")
set(sign_program "@CMAKE_CURRENT_LIST_DIR@/sign-program.cmake")
]])
install(CODE "
  include(\"${signing_settings}\")
  set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:impar>\")
  set(description impar)
  set(epoch \"\$ENV{SOURCE_DATE_EPOCH}\")
  if(NOT epoch)
    set(epoch ${source_date})
  endif()
  set(signature \"\${published}\")
  include(\"\${sign_program}\")")
