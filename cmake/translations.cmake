# The translations: po/gorbel-qex.pot made by xgettext from the sources and dist/'s desktop
# entry and metainfo (the target gorbel_pot
# remakes it; the test i18n.template fails when it is stale), one catalog a language of
# po/LINGUAS compiled by msgfmt into locale/LANG/LC_MESSAGES/gorbel-qex.mo of the build tree,
# where the program run from the build tree finds them, and installed into share/locale.
include(GNUInstallDirs)
find_program(GORBEL_MSGFMT msgfmt REQUIRED)
find_program(GORBEL_XGETTEXT xgettext)
set(GORBEL_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
file(STRINGS ${CMAKE_SOURCE_DIR}/po/LINGUAS GORBEL_LANGUAGES REGEX "^[a-zA-Z@_]+$")

set(_gorbel_catalogs)
foreach(lang ${GORBEL_LANGUAGES})
  set(mo ${GORBEL_LOCALE_DIR}/${lang}/LC_MESSAGES/gorbel-qex.mo)
  add_custom_command(
    OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GORBEL_LOCALE_DIR}/${lang}/LC_MESSAGES
    COMMAND ${GORBEL_MSGFMT} --check -o ${mo} ${CMAKE_SOURCE_DIR}/po/${lang}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${lang}.po
    COMMENT "Compiling the ${lang} catalog")
  list(APPEND _gorbel_catalogs ${mo})
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_DATADIR}/locale/${lang}/LC_MESSAGES)
endforeach()
add_custom_target(gorbel_translations ALL DEPENDS ${_gorbel_catalogs})
add_dependencies(gorbel gorbel_translations)

# The template's sources: every file of src/ (only the marked texts are taken), by name, so that
# the template does not change with the place of the build.
file(GLOB_RECURSE _gorbel_pot_sources RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
# And the page's scripts (xgettext reads them as JavaScript, by their name).
file(GLOB _gorbel_page_scripts RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/src/host/web/page/*.js)
list(APPEND _gorbel_pot_sources ${_gorbel_page_scripts})
list(SORT _gorbel_pot_sources)
# And the desktop entry's and the metainfo's texts (xgettext knows each kind by its name).
list(APPEND _gorbel_pot_sources dist/org.gorbelqex.GorbelQEX.desktop
     dist/org.gorbelqex.GorbelQEX.metainfo.xml)
set(GORBEL_XGETTEXT_ARGS --from-code=UTF-8 --keyword=_ --keyword=N_
    --keyword=NGettext:1,2 --add-comments=TRANSLATORS: --add-location=file --sort-by-file
    --package-name=gorbel-qex --package-version=${PROJECT_VERSION}
    --msgid-bugs-address= --copyright-holder= ${_gorbel_pot_sources})
# xgettext's arguments, one a line, for the target and the test alike.
set(GORBEL_POT_ARGS_FILE ${CMAKE_BINARY_DIR}/gorbel-qex.pot-args)
list(JOIN GORBEL_XGETTEXT_ARGS "\n" _gorbel_args_text)
file(CONFIGURE OUTPUT ${GORBEL_POT_ARGS_FILE} CONTENT "${_gorbel_args_text}\n" @ONLY)
if(GORBEL_XGETTEXT)
  add_custom_target(gorbel_pot
    COMMAND ${CMAKE_COMMAND} -DXGETTEXT=${GORBEL_XGETTEXT} -DARGS_FILE=${GORBEL_POT_ARGS_FILE}
            -DROOT=${CMAKE_SOURCE_DIR} -DMADE=${CMAKE_BINARY_DIR}/gorbel-qex.pot
            -DPOT=${CMAKE_SOURCE_DIR}/po/gorbel-qex.pot
            -P ${CMAKE_SOURCE_DIR}/cmake/pot_compare.cmake
    COMMENT "Remaking po/gorbel-qex.pot from the sources")
endif()

# The desktop entry and the metainfo with every language's name, summary and keywords, made
# from dist/'s English ones and the catalogs; these are installed.
set(GORBEL_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(GORBEL_DESKTOP_FILE ${GORBEL_DIST_DIR}/org.gorbelqex.GorbelQEX.desktop)
set(GORBEL_METAINFO_FILE ${GORBEL_DIST_DIR}/org.gorbelqex.GorbelQEX.metainfo.xml)
list(TRANSFORM GORBEL_LANGUAGES PREPEND ${CMAKE_SOURCE_DIR}/po/ OUTPUT_VARIABLE _gorbel_po)
list(TRANSFORM _gorbel_po APPEND .po)
add_custom_command(
  OUTPUT ${GORBEL_DESKTOP_FILE} ${GORBEL_METAINFO_FILE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GORBEL_DIST_DIR}
  COMMAND ${GORBEL_MSGFMT} --desktop -d ${CMAKE_SOURCE_DIR}/po
          --template=${CMAKE_SOURCE_DIR}/dist/org.gorbelqex.GorbelQEX.desktop
          -o ${GORBEL_DESKTOP_FILE}
  COMMAND ${GORBEL_MSGFMT} --xml -d ${CMAKE_SOURCE_DIR}/po
          --template=${CMAKE_SOURCE_DIR}/dist/org.gorbelqex.GorbelQEX.metainfo.xml
          -o ${GORBEL_METAINFO_FILE}
  DEPENDS ${_gorbel_po} ${CMAKE_SOURCE_DIR}/po/LINGUAS
          ${CMAKE_SOURCE_DIR}/dist/org.gorbelqex.GorbelQEX.desktop
          ${CMAKE_SOURCE_DIR}/dist/org.gorbelqex.GorbelQEX.metainfo.xml
  COMMENT "Translating the desktop entry and the metainfo")
add_custom_target(gorbel_translated_dist ALL DEPENDS ${GORBEL_DESKTOP_FILE} ${GORBEL_METAINFO_FILE})
add_dependencies(gorbel gorbel_translated_dist)  # what installing the program installs
