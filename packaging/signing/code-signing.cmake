# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# impar.exe is signed with Authenticode (SHA-256, dated SOURCE_DATE_EPOCH)
# as it is installed, so that the .zip and the installer carry it signed;
# the installer is signed as it is packaged. The certificate is the one
# named here, a PEM chain and key or a PKCS#12 file, by default from the
# environment; with none named, a throwaway one that the build makes. A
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
set(CODE_SIGNING_PUBLISHED "$ENV{BITFACTS_SIGNING_PUBLISHED}" CACHE FILEPATH
    "Published signature of impar.exe to attach, instead of signing")
set(CODE_SIGNING_CA "$ENV{BITFACTS_SIGNING_CA}" CACHE FILEPATH
    "Certificates to check signatures against (default: the throwaway CA, or the system's)")

# What was signed with, for the tests: the signature, the program before it
# was signed and its checksum, kept when it is installed.
set(signing_record ${PROJECT_BINARY_DIR}/signature)
if(CODE_SIGNING_PUBLISHED)
  set(credentials)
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
  add_custom_target(throwaway_certificate ALL DEPENDS ${throwaway}/cert.pem)
  set(credentials -certs ${throwaway}/cert.pem -key ${throwaway}/key.pem)
  if(NOT CODE_SIGNING_CA)
    set(CODE_SIGNING_CA ${throwaway}/ca.pem)
  endif()
endif()
if(NOT CODE_SIGNING_CA)
  set(CODE_SIGNING_CA /etc/ssl/certs/ca-certificates.crt)
endif()

# What signs, for the install step and the packaging.
set(signing_settings ${PROJECT_BINARY_DIR}/signing.cmake)
file(CONFIGURE OUTPUT ${signing_settings} @ONLY CONTENT [[
set(osslsigncode "@OSSLSIGNCODE@")
set(openssl "@OPENSSL@")
set(credentials "@credentials@")
set(published "@CODE_SIGNING_PUBLISHED@")
set(ca "@CODE_SIGNING_CA@")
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
