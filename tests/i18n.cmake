# The translations: every catalog complete and its placeholders those of the English, the
# template up to date with the sources, and the pseudo-language en@long (every text 40 % longer,
# its vowels accented) that the window's panels are measured in.
set(_gorbel_i18n_tests ${CMAKE_CURRENT_SOURCE_DIR}/i18n)
add_test(NAME i18n.catalogs
         COMMAND sh ${_gorbel_i18n_tests}/check_catalogs.sh ${CMAKE_SOURCE_DIR}/po)
if(GORBEL_XGETTEXT)
  add_test(NAME i18n.template
           COMMAND ${CMAKE_COMMAND} -DXGETTEXT=${GORBEL_XGETTEXT}
                   -DARGS_FILE=${GORBEL_POT_ARGS_FILE} -DROOT=${CMAKE_SOURCE_DIR}
                   -DMADE=${CMAKE_CURRENT_BINARY_DIR}/i18n/gorbel-qex.pot
                   -DPOT=${CMAKE_SOURCE_DIR}/po/gorbel-qex.pot -DCHECK=ON
                   -P ${CMAKE_SOURCE_DIR}/cmake/pot_compare.cmake)
endif()

# The page's catalogs (tools/po_json): what msgfmt takes from po/, the same texts gettext gives.
find_program(GORBEL_NODE node)
if(GORBEL_NODE)
  add_test(NAME i18n.po_json COMMAND ${GORBEL_NODE} --test ${_gorbel_i18n_tests}/po_json.test.mjs)
endif()

# en@long, made from the template into a locale folder of the tests' own.
set(GORBEL_TEST_LOCALE_DIR ${CMAKE_CURRENT_BINARY_DIR}/i18n/locale)
set(_gorbel_long_mo ${GORBEL_TEST_LOCALE_DIR}/en@long/LC_MESSAGES/gorbel-qex.mo)
add_custom_command(
  OUTPUT ${_gorbel_long_mo}
  COMMAND sh ${_gorbel_i18n_tests}/make_long.sh ${CMAKE_SOURCE_DIR}/po/gorbel-qex.pot
          ${_gorbel_long_mo}
  DEPENDS ${CMAKE_SOURCE_DIR}/po/gorbel-qex.pot ${_gorbel_i18n_tests}/make_long.sh
          ${_gorbel_i18n_tests}/long_text.awk
  COMMENT "Making the pseudo-language en@long")
add_custom_target(gorbel_long_catalog DEPENDS ${_gorbel_long_mo})

# The tests' locale folder has the real catalogs beside en@long.
foreach(lang ${GORBEL_LANGUAGES})
  file(MAKE_DIRECTORY ${GORBEL_TEST_LOCALE_DIR}/${lang})
  file(CREATE_LINK ${GORBEL_LOCALE_DIR}/${lang}/LC_MESSAGES ${GORBEL_TEST_LOCALE_DIR}/${lang}/LC_MESSAGES
       SYMBOLIC)
endforeach()
# The unit tests find the catalogs there (the window's tests are made further on).
function(gorbel_tests_see_catalogs)
  foreach(t gorbel_tests gorbel_sdl_tests)
    if(TARGET ${t})
      target_compile_definitions(${t} PRIVATE GORBEL_TEST_LOCALE_DIR="${GORBEL_TEST_LOCALE_DIR}")
      add_dependencies(${t} gorbel_translations gorbel_long_catalog)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL gorbel_tests_see_catalogs)

# A French desktop changes nothing of a headless run: golden runs replayed under it still hold.
foreach(name combat error)
  add_test(NAME i18n.golden_in_french.${name}
    COMMAND ${CMAKE_COMMAND} -DGORBEL=$<TARGET_FILE:gorbel> -DCOMPARE=$<TARGET_FILE:gorbel_golden>
            -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${CMAKE_CURRENT_BINARY_DIR}/i18n/golden
            -DGOLDEN=${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/golden/replay.cmake)
  set_tests_properties(i18n.golden_in_french.${name} PROPERTIES
                       ENVIRONMENT "LANGUAGE=fr;LC_ALL=;LC_MESSAGES=;LANG=fr_FR.UTF-8")
endforeach()

# The page in each language (headless Chromium, the browser build of web.build).
add_test(NAME web.languages
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/web/e2e.sh languages.test.mjs ${CMAKE_BINARY_DIR}/web
          $<TARGET_FILE:gorbel> ${CMAKE_SOURCE_DIR}/data)
set_tests_properties(web.languages PROPERTIES FIXTURES_REQUIRED gorbel_web TIMEOUT 600
  SKIP_REGULAR_EXPRESSION "chromium cannot start" PROCESSORS 2)
