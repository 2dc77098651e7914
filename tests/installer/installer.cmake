# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The installer: its tables, as msiinfo reads them, promise what it does; and
# under Wine, as on 32- and on 64-bit Windows, it installs, upgrades, refuses
# an older version, repairs and uninstalls, each in a prefix of its own that
# the build made (wine.cmake) and the test uses up.
if(NOT package_msi)
  return()
endif()
add_test(NAME packages.msi.tables
         COMMAND ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/installer_tables.py
                 ${package_dir}/${package_msi} ${PROJECT_VERSION} ${CPACK_PACKAGE_VENDOR})
set_tests_properties(packages.msi.tables PROPERTIES FIXTURES_REQUIRED msi ENVIRONMENT LC_ALL=C
                                                    TIMEOUT 120)
foreach(arch win32 win64)
  add_test(NAME ${arch}.installer
           COMMAND ${ENV_PROGRAM} ${wine_installer_environment_${arch}}
                   sh ${CMAKE_CURRENT_LIST_DIR}/installer.sh ${CMAKE_COMMAND}
                   ${PROJECT_SOURCE_DIR}/packaging/msi/msi-package.cmake
                   ${package_dir}/${package_msi} ${package_dir}/${package_zip}.d/${package_name}
                   ${PROJECT_VERSION} ${CPACK_PACKAGE_VENDOR} ${source_date})
  # Seconds an operation, a minute or more in all on one busy CPU.
  set_tests_properties(${arch}.installer PROPERTIES FIXTURES_REQUIRED "msi;zip" TIMEOUT 900)
endforeach()
