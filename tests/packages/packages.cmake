# SPDX-FileCopyrightText: 2026 The bitfacts authors
# SPDX-License-Identifier: MIT

# The packages: each with its checksum file and its SBOM, holding exactly
# what it should with the licence notices of what its programs carry, and
# recording what a distribution's packages do, with stripped programs that
# still do their job once taken out of it (runs.cmake runs them).

# The packages are dated by SOURCE_DATE_EPOCH, as rebuilders and Debian's
# builders set it, or else CPack's by the last commit and the .deb by its
# changelog; the tests expect what was set when the build was configured,
# whatever is set when they run.
set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/packages)
add_test(NAME packages.make
         COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${source_date}
                 ${CMAKE_CPACK_COMMAND} --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake -B ${package_dir})
set_tests_properties(packages.make PROPERTIES FIXTURES_SETUP packages)
set(package_tests packages.make)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(deb_date $ENV{SOURCE_DATE_EPOCH})
endif()
if(package_files MATCHES "\\.deb")
  # As the deb target makes it, beside CPack's, with its Debian build in deb/:
  # seconds, and minutes on one busy CPU.
  add_test(NAME packages.deb.make
           COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_OPTIONS=nocheck SOURCE_DATE_EPOCH=${deb_date}
                   sh ${PROJECT_SOURCE_DIR}/packaging/deb/debian-package.sh ${PROJECT_SOURCE_DIR}
                   ${package_dir}/deb ${package_dir})
  set_tests_properties(packages.deb.make PROPERTIES FIXTURES_SETUP packages TIMEOUT 600)
endif()
# What the linker took in for each program.
set(maps)
foreach(program ${programs})
  list(APPEND maps $<TARGET_FILE:${program}>.map)
endforeach()

foreach(package ${package_files})
  set(docdir ${CMAKE_INSTALL_DOCDIR})
  set(bindir ${CMAKE_INSTALL_BINDIR})
  set(sbom_root)
  set(epoch ${source_date})
  if(package MATCHES "\\.deb$")
    # Under /usr, with the licence and the changelogs as Debian wants them,
    # dated by its changelog, as dpkg-buildpackage dates it.
    set(kind deb)
    set(root usr)
    set(docs README.md.gz copyright changelog.gz changelog.Debian.gz)
    set(epoch ${deb_date})
  elseif(package MATCHES "\\.msi$")
    # In a folder of Program Files: the program, and its documents below it.
    set(kind msi)
    set(root "Program Files/${PROJECT_NAME}")
    set(docs README.md LICENSE CHANGELOG.md)
    set(docdir doc)
    set(bindir .)
    # Where its SBOM's names lead: the files as they are installed.
    set(sbom_root "/Program Files")
  else()
    # Below a folder named like the package.
    string(REGEX MATCH "zip$" kind ${package})
    if(NOT kind)
      set(kind tgz)
    endif()
    set(root ${package_name})
    set(docs README.md LICENSE CHANGELOG.md)
  endif()
  set(contents)
  foreach(doc ${docs})
    list(APPEND contents ${root}/${docdir}/${doc})
  endforeach()
  if(NOT WIN32)
    list(APPEND contents ${root}/${CMAKE_INSTALL_MANDIR}/man1/ones_tally.1.gz
                         ${root}/${CMAKE_INSTALL_MANDIR}/man1/impar.1.gz)
  endif()
  set(${kind}_bin ${package_dir}/${package}.d/${root}/${bindir})
  set(packaged)
  foreach(program ${programs})
    cmake_path(APPEND root ${bindir} $<TARGET_FILE_NAME:${program}> OUTPUT_VARIABLE path)
    cmake_path(NORMAL_PATH path)
    list(APPEND contents ${path})
    list(APPEND packaged ${${kind}_bin}/$<TARGET_FILE_NAME:${program}>)
  endforeach()
  list(APPEND package_kinds ${kind})
  set(package_${kind} ${package})

  add_test(NAME packages.${kind}.contents
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package.sh ${CMAKE_COMMAND} ${package_dir}
                   ${package} ${contents})
  add_test(NAME packages.${kind}.records
           COMMAND ${DEBIAN_PYTHON3} ${test_lib}/package_records.py
                   ${epoch} ${package_dir}/${package})
  if(kind STREQUAL "deb")
    set(notices deb ${package_dir}/${package}.d/${root}/${CMAKE_INSTALL_DOCDIR}/copyright)
  else()
    set(notices archive ${package_dir}/${package}.d/${root}/${docdir}/notices)
  endif()
  add_test(NAME packages.${kind}.notices
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/notices.sh ${notices} ${maps})
  add_test(NAME packages.${kind}.sbom
           COMMAND ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/sbom.py
                   ${package_dir}/${package}.spdx.json ${package_dir}/${package}
                   ${package_dir}/${package}.d${sbom_root} ${epoch} ${signing_record})
  # What the licence records say, against what they describe.
  set(unpacked_deb)
  if(kind STREQUAL "deb")
    set(unpacked_deb ${package_dir}/${package}.d)
  endif()
  add_test(NAME packages.${kind}.licences
           COMMAND ${DEBIAN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/licences.py
                   ${package_dir}/${package}.spdx.json ${PROJECT_SOURCE_DIR}/README.md ${unpacked_deb})
  add_test(NAME packages.${kind}.stripped
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/stripped.sh ${CMAKE_OBJDUMP} ${packaged})
  set_tests_properties(packages.${kind}.contents PROPERTIES FIXTURES_REQUIRED packages
                                                            FIXTURES_SETUP ${kind})
  set_tests_properties(packages.${kind}.records PROPERTIES FIXTURES_REQUIRED packages)
  set_tests_properties(packages.${kind}.stripped packages.${kind}.notices packages.${kind}.sbom
                       packages.${kind}.licences PROPERTIES FIXTURES_REQUIRED ${kind})
  list(APPEND package_tests packages.${kind}.contents packages.${kind}.records
       packages.${kind}.stripped packages.${kind}.notices packages.${kind}.sbom
       packages.${kind}.licences)
  if(kind STREQUAL "deb" AND CMAKE_BUILD_TYPE STREQUAL "Release")
    # Debian's own checks, info tags included, with nothing overridden, find
    # nothing to say of the packages as they are released, nor of the
    # .changes and the .buildinfo. The tags go to standard output; standard
    # error has lintian's word on running as root. Its temporary files go
    # to the build tree.
    find_program(LINTIAN lintian)
    set(lintian_tmp ${CMAKE_CURRENT_BINARY_DIR}/lintian)
    file(MAKE_DIRECTORY ${lintian_tmp})
    add_test(NAME packages.deb.lintian
             COMMAND sh -c "tags=$(\"$0\" -I --no-override \"$1\") && [ -z \"$tags\" ] || { echo \"$tags\"; exit 1; }"
                     ${LINTIAN} ${package_dir}/deb/${PROJECT_NAME}_${debian_version}_amd64.changes)
    # Seconds, and a minute or more on one busy CPU.
    set_tests_properties(packages.deb.lintian PROPERTIES FIXTURES_REQUIRED packages TIMEOUT 600
                                                         ENVIRONMENT TMPDIR=${lintian_tmp})
  endif()
endforeach()

# The README's commands for the packages work on them as it names them; the
# .deb files itself where Debian files such a program.
add_test(NAME packages.readme
         COMMAND sh ${test_lib}/readme.sh ${PROJECT_SOURCE_DIR}/README.md
                 ${package_dir} ${package_files})
set_tests_properties(packages.readme PROPERTIES FIXTURES_REQUIRED packages)
list(APPEND package_tests packages.readme)
if(package_deb)
  add_test(NAME packages.deb.fields
           COMMAND dpkg-deb --field ${package_dir}/${package_deb} Section Priority)
  set_tests_properties(packages.deb.fields PROPERTIES FIXTURES_REQUIRED packages
                       PASS_REGULAR_EXPRESSION "^Section: utils\nPriority: optional\n$")
  # Depends, as dpkg-shlibdeps works it out from the programs.
  add_test(NAME packages.deb.depends
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/depends.sh ${package_dir}/${package_deb}
                   ${package_dir}/${package_deb}.d)
  # The Debian changelog, as dpkg-parsechangelog reads it, is CHANGELOG.md's,
  # and the upstream changelog is CHANGELOG.md.
  add_test(NAME packages.deb.changelog
           COMMAND ${DEBIAN_PYTHON3} ${test_lib}/changelog.py
                   ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                   ${package_dir}/${package_deb}.d/usr/${CMAKE_INSTALL_DOCDIR}/changelog.Debian.gz
                   ${debian_revision})
  add_test(NAME packages.deb.upstream_changelog
           COMMAND sh -c "gzip -dc \"$0\" | cmp - \"$1\""
                   ${package_dir}/${package_deb}.d/usr/${CMAKE_INSTALL_DOCDIR}/changelog.gz
                   ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  set_tests_properties(packages.deb.depends packages.deb.changelog packages.deb.upstream_changelog
                       PROPERTIES FIXTURES_REQUIRED deb)
  # So is a changelog of three versions, two of them on one day, written by
  # the build's own rule.
  set(fixture ${CMAKE_CURRENT_BINARY_DIR}/three-versions)
  add_test(NAME packages.deb.changelog.three_versions
           COMMAND sh -c "\"$0\" -D CHANGELOG=\"$1\" -D PACKAGE=bitfacts -D VERSION=0.1.2 -D \"MAINTAINER=$3\" -D OUTPUT=\"$2\" -P \"$4\" && gzip -nf \"$2\" && \"$5\" \"$6\" \"$1\" \"$2.gz\""
                   ${CMAKE_COMMAND} ${CMAKE_CURRENT_LIST_DIR}/three-versions.md ${fixture}/changelog
                   ${maintainer} ${PROJECT_SOURCE_DIR}/packaging/deb/debian-changelog.cmake
                   ${DEBIAN_PYTHON3} ${test_lib}/changelog.py)
  file(MAKE_DIRECTORY ${fixture})
  list(APPEND package_tests packages.deb.fields packages.deb.depends packages.deb.changelog
       packages.deb.upstream_changelog packages.deb.changelog.three_versions)
endif()

# What "cmake --install --strip" installs are the programs of the packages.
list(GET package_kinds 0 kind)
set(installed ${CMAKE_CURRENT_BINARY_DIR}/installed)
add_test(NAME packages.install_strip
         COMMAND sh -c "rm -rf \"$1\" && \"$0\" --install \"$2\" --prefix \"$1\" --strip >/dev/null"
                 ${CMAKE_COMMAND} ${installed} ${PROJECT_BINARY_DIR})
set_tests_properties(packages.install_strip PROPERTIES FIXTURES_SETUP installed)
foreach(program ${programs})
  add_test(NAME packages.install_strip.${program}
           COMMAND ${CMAKE_COMMAND} -E compare_files
                   ${installed}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>
                   ${${kind}_bin}/$<TARGET_FILE_NAME:${program}>)
  set_tests_properties(packages.install_strip.${program} PROPERTIES FIXTURES_REQUIRED "installed;${kind}")
  list(APPEND package_tests packages.install_strip.${program})
endforeach()
list(APPEND package_tests packages.install_strip)

set_tests_properties(${package_tests} PROPERTIES ENVIRONMENT LC_ALL=C TIMEOUT 60)
# apt reads every package list the machine has for its simulated install:
# seconds, but many more where the disk and memory are busy too.
set_tests_properties(packages.readme PROPERTIES TIMEOUT 300)
