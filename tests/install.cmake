# Desktop integration, installation and README screenshot tests. The validators come from the
# Debian packages desktop-file-utils, appstream and groff-base; a test whose tool is missing is
# reported as skipped.
set(_gorbel_install_tests ${CMAKE_CURRENT_SOURCE_DIR}/install)
# Those installed: dist/'s with the translations.
set(_gorbel_desktop ${GORBEL_DESKTOP_FILE})
set(_gorbel_metainfo ${GORBEL_METAINFO_FILE})

add_test(NAME install.desktop_entry
         COMMAND sh ${_gorbel_install_tests}/validate_desktop.sh ${_gorbel_desktop})
add_test(NAME install.metainfo
         COMMAND sh ${_gorbel_install_tests}/validate_metainfo.sh ${_gorbel_metainfo})
add_test(NAME install.man_page
         COMMAND sh ${_gorbel_install_tests}/check_man_page.sh $<TARGET_FILE:gorbel>
                 ${CMAKE_BINARY_DIR}/dist/gorbel.6)
set_tests_properties(install.desktop_entry install.metainfo install.man_page
                     PROPERTIES SKIP_RETURN_CODE 77)

add_test(NAME install.tree
         COMMAND sh ${_gorbel_install_tests}/install_tree.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/install_tree)

# The README screenshot scripts still catch the screens they are meant to show.
add_test(NAME readme_shots
         COMMAND ${CMAKE_COMMAND} -DGORBEL=$<TARGET_FILE:gorbel>
                 -DPNG2X=$<TARGET_FILE:gorbel_png2x> -DDATA=${CMAKE_SOURCE_DIR}/data
                 -DSCRIPTS=${CMAKE_CURRENT_SOURCE_DIR}/readme_shots
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/readme_shots/work
                 -DOUT=${CMAKE_CURRENT_BINARY_DIR}/readme_shots/images -DCHECK=ON
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/readme_shots/make_shots.cmake)
