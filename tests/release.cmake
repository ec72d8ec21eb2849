# SPDX-License-Identifier: GPL-2.0-or-later
# The release (./release): the version named alike everywhere; a second release refused while
# one runs; the Debian package made as ./release makes it, checked by lintian and installed into
# a scratch root, built from the source tarball, which holds exactly the tracked files and every
# file the build reads. Left out of the sanitizer build (they test no code), and the package
# tests of a machine without dpkg.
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
  # The package is built from the unpacked source tarball, as ./release builds it (from the
  # source tree itself when this is no git checkout, as in an unpacked tarball).
  set(_gorbel_deb_source ${CMAKE_SOURCE_DIR})
  if(EXISTS ${CMAKE_SOURCE_DIR}/.git)
    set(_gorbel_deb_source ${_gorbel_release_work}/tarball/unpacked/gorbel-qex-${PROJECT_VERSION})
    add_test(NAME release.source_tarball
             COMMAND sh ${_gorbel_release_tests}/source_tarball.sh ${CMAKE_SOURCE_DIR}
                     ${PROJECT_VERSION} ${_gorbel_release_work}/tarball ${CMAKE_BINARY_DIR})
    set_tests_properties(release.source_tarball PROPERTIES FIXTURES_SETUP gorbel_tarball
                         TIMEOUT 300 SKIP_RETURN_CODE 77)
  endif()
  add_test(NAME release.deb
           COMMAND ${CMAKE_SOURCE_DIR}/tools/release/make_deb.sh ${_gorbel_deb_source}
                   ${_gorbel_release_work}/build ${_gorbel_release_work}/out)
  set_tests_properties(release.deb PROPERTIES FIXTURES_SETUP gorbel_deb
                       ENVIRONMENT JOBS=${GORBEL_TEST_BUILD_JOBS} PROCESSORS ${GORBEL_TEST_BUILD_JOBS}
                       TIMEOUT 900)
  if(EXISTS ${CMAKE_SOURCE_DIR}/.git)
    set_tests_properties(release.deb PROPERTIES FIXTURES_REQUIRED gorbel_tarball)
  endif()
  add_test(NAME release.lintian COMMAND sh ${_gorbel_release_tests}/lintian.sh ${_gorbel_deb})
  set_tests_properties(release.lintian PROPERTIES FIXTURES_REQUIRED gorbel_deb SKIP_RETURN_CODE 77)
  add_test(NAME release.deb_install
           COMMAND sh ${_gorbel_release_tests}/deb_install.sh ${_gorbel_deb} ${PROJECT_VERSION}
                   ${CMAKE_SOURCE_DIR} ${_gorbel_release_work}/install)
  set_tests_properties(release.deb_install PROPERTIES FIXTURES_REQUIRED gorbel_deb)
endif()
