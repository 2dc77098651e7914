# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# Run as cmake -D TREE=... -D OUTPUT=... -D VERSION=... -D EPOCH=...
# -D VENDOR=... -P msi-package.cmake, by the Windows packaging and by the
# tests that install a newer version: makes the Windows Installer package of
# the installed tree TREE (bin/impar.exe, share/doc/bitfacts/...). It installs
# per machine into Program Files\bitfacts (Program Files (x86) on 64-bit
# Windows) impar.exe, the documents and the notices, and puts that folder on
# the system PATH until it is uninstalled.
#
# The UpgradeCode is the product's for ever; the product code is one per
# version, and the package code one per version and date, each worked out
# from it, so that the same sources give the same package. wixl draws a
# package code of its own and dates the package by the clock: the summary is
# written again, and both tools run with the clock stopped at EPOCH
# (libfaketime's absolute time). wixl
# knows no Environment element: the PATH entry is a row of the package's own
# Environment table, with the actions that write and remove it.
set(upgrade_code 6B1C3F0E-5D52-4A43-9B1E-2C7A0E6F9D31)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "product ${VERSION}" TYPE SHA1 UPPER)
string(UUID package_code NAMESPACE ${upgrade_code} NAME "package ${VERSION} ${EPOCH}" TYPE SHA1 UPPER)
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)
# faketime's library, without its wrapper, which wants semaphores that a
# build root may not give every user.
file(GLOB LIBFAKETIME /usr/lib/*/faketime/libfaketime.so.1)
if(NOT LIBFAKETIME)
  message(FATAL_ERROR "No libfaketime.so.1: install faketime")
endif()

# component ID SOURCE: a component that installs the file SOURCE (relative
# to TREE), with a GUID of its own that stays the same across versions.
set(components)
set(refs)
function(component id source)
  string(UUID guid NAMESPACE ${upgrade_code} NAME "component ${id}" TYPE SHA1 UPPER)
  set(components "${components}
            <Component Id=\"${id}\" Guid=\"${guid}\">
              <File Id=\"${id}\" Source=\"${source}\" KeyPath=\"yes\"/>
            </Component>" PARENT_SCOPE)
  set(refs "${refs}
      <ComponentRef Id=\"${id}\"/>" PARENT_SCOPE)
endfunction()

set(doc share/doc/bitfacts)
component(impar bin/impar.exe)
set(programs "${components}")
set(components)
foreach(name README.md LICENSE CHANGELOG.md)
  string(MAKE_C_IDENTIFIER ${name} id)
  component(doc_${id} ${doc}/${name})
endforeach()
set(docs "${components}")
set(components)
file(GLOB notices RELATIVE ${TREE}/${doc}/notices ${TREE}/${doc}/notices/*)
list(SORT notices)
foreach(name ${notices})
  string(MAKE_C_IDENTIFIER ${name} id)
  component(notice_${id} ${doc}/notices/${name})
endforeach()

cmake_path(GET OUTPUT PARENT_PATH dir)
set(wxs ${OUTPUT}.wxs)
file(WRITE ${wxs} "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"${product_code}\" UpgradeCode=\"${upgrade_code}\" Name=\"bitfacts\"
           Version=\"${VERSION}\" Manufacturer=\"${VENDOR}\" Language=\"1033\">
    <Package InstallerVersion=\"500\" Compressed=\"yes\" InstallScope=\"perMachine\"
             Description=\"bitfacts ${VERSION}\"/>
    <MajorUpgrade DowngradeErrorMessage=\"A newer version of bitfacts is already installed.\"/>
    <Media Id=\"1\" Cabinet=\"bitfacts.cab\" EmbedCab=\"yes\"/>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFilesFolder\">
        <Directory Id=\"INSTALLDIR\" Name=\"bitfacts\">${programs}
          <Directory Id=\"DOCDIR\" Name=\"doc\">${docs}
            <Directory Id=\"NOTICESDIR\" Name=\"notices\">${components}
            </Directory>
          </Directory>
        </Directory>
      </Directory>
    </Directory>
    <Feature Id=\"bitfacts\" Level=\"1\">${refs}
    </Feature>
  </Product>
</Wix>
")

execute_process(COMMAND date -u -d @${EPOCH} "+%Y-%m-%d %H:%M:%S"
                OUTPUT_VARIABLE frozen OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(stopped ${CMAKE_COMMAND} -E env TZ=UTC0 LD_PRELOAD=${LIBFAKETIME} "FAKETIME=${frozen}")
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${stopped} ${WIXL} -o ${OUTPUT} ${wxs}
                WORKING_DIRECTORY ${TREE} OUTPUT_VARIABLE output ERROR_VARIABLE output
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl could not make ${OUTPUT}:\n${output}")
endif()
# msibuild takes the summary alone.
execute_process(COMMAND ${stopped} ${MSIBUILD} ${OUTPUT} -s "bitfacts ${VERSION}" "${VENDOR}"
                        "Intel;1033" "{${package_code}}"
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
# Newer wixl makes the Environment table and its actions itself, empty:
# only what is missing is added.
if(NOT failed)
  execute_process(COMMAND ${MSIINFO} tables ${OUTPUT} OUTPUT_VARIABLE tables
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${MSIINFO} export ${OUTPUT} InstallExecuteSequence
                  OUTPUT_VARIABLE sequence COMMAND_ERROR_IS_FATAL ANY)
  set(create)
  if(NOT tables MATCHES "(^|\n)Environment\r?\n")
    set(create -q "CREATE TABLE `Environment` (`Environment` CHAR(72) NOT NULL, `Name` CHAR(255) NOT NULL LOCALIZABLE, `Value` CHAR(255) LOCALIZABLE, `Component_` CHAR(72) NOT NULL PRIMARY KEY `Environment`)")
  endif()
  set(actions)
  foreach(action RemoveEnvironmentStrings=3300 WriteEnvironmentStrings=5200)
    string(REPLACE "=" ";" action ${action})
    list(GET action 0 name)
    list(GET action 1 number)
    if(NOT sequence MATCHES "(^|\n)${name}\t")
      list(APPEND actions -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('${name}', ${number})")
    endif()
  endforeach()
  # The row puts the folder at the end of the system PATH ("*", "[~];"),
  # makes PATH if it is missing ("="), and takes it off at uninstall ("-").
  # Its value holds a ";": it stays out of CMake's lists.
  execute_process(COMMAND ${stopped} ${MSIBUILD} ${OUTPUT} ${create}
                          -q "INSERT INTO `Environment` (`Environment`, `Name`, `Value`, `Component_`) VALUES ('PATH', '=-*PATH', '[~];[INSTALLDIR]', 'impar')"
                          ${actions}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "msibuild could not complete ${OUTPUT}:\n${output}")
endif()
file(REMOVE ${wxs})
