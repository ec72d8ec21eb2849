# SPDX-License-Identifier: GPL-2.0-or-later
# The release (./release): the version named alike everywhere; a second release refused while
# one runs; the Debian package made as ./release makes it, checked by lintian and installed into
# a scratch root; the source tarball built and tested in a folder of its own. Left out of the sanitizer build (they test no code),
# and the package tests of a machine without dpkg.
set(_gorbel_release_tests ${CMAKE_CURRENT_SOURCE_DIR}/release)
set(_gorbel_release_work ${CMAKE_CURRENT_BINARY_DIR}/release)

add_test(NAME release.version
         COMMAND sh ${_gorbel_release_tests}/version_check.sh ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
add_test(NAME release.lock COMMAND bash ${_gorbel_release_tests}/lock_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(release.lock PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

find_program(GORBEL_DPKG dpkg)
if(NOT GORBEL_SANITIZE AND GORBEL_DPKG)
  execute_process(COMMAND ${GORBEL_DPKG} --print-architecture OUTPUT_VARIABLE _gorbel_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_gorbel_deb ${_gorbel_release_work}/out/gorbel-qex_${PROJECT_VERSION}_${_gorbel_arch}.deb)
  add_test(NAME release.deb
           COMMAND ${CMAKE_SOURCE_DIR}/tools/release/make_deb.sh ${CMAKE_SOURCE_DIR}
                   ${_gorbel_release_work}/build ${_gorbel_release_work}/out)
  set_tests_properties(release.deb PROPERTIES FIXTURES_SETUP gorbel_deb ENVIRONMENT JOBS=4
                       PROCESSORS 4 TIMEOUT 900)
  add_test(NAME release.lintian COMMAND sh ${_gorbel_release_tests}/lintian.sh ${_gorbel_deb})
  set_tests_properties(release.lintian PROPERTIES FIXTURES_REQUIRED gorbel_deb SKIP_RETURN_CODE 77)
  add_test(NAME release.deb_install
           COMMAND sh ${_gorbel_release_tests}/deb_install.sh ${_gorbel_deb} ${PROJECT_VERSION}
                   ${CMAKE_SOURCE_DIR} ${_gorbel_release_work}/install)
  set_tests_properties(release.deb_install PROPERTIES FIXTURES_REQUIRED gorbel_deb)

  add_test(NAME release.source_tarball
           COMMAND sh ${_gorbel_release_tests}/source_tarball.sh ${CMAKE_SOURCE_DIR}
                   ${PROJECT_VERSION} ${_gorbel_release_work}/tarball 8)
  set_tests_properties(release.source_tarball PROPERTIES PROCESSORS 8 TIMEOUT 1800
                       SKIP_RETURN_CODE 77)
endif()
