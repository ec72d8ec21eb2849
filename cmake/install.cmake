# Installation and desktop integration: the program, its four game files, the desktop entry,
# the AppStream metainfo, the icons, the manual page and the documents. Included by the root
# CMakeLists.txt.
include(GNUInstallDirs)

set(GORBEL_APP_ID org.gorbelqex.GorbelQEX)
set(GORBEL_DATA_FILES GORBEL1.SCR GORBEL2.SCR GORBEL3.SCR IMAGES.DAT)
set(GORBEL_PKGDATADIR ${CMAKE_INSTALL_DATADIR}/gorbel-qex)
set(GORBEL_ICON_SIZES 16 32 48 64 128 256)

# The program looks for its files at ../share/gorbel-qex beside itself; other layouts need --data.
file(RELATIVE_PATH _gorbel_bin_to_data "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${GORBEL_PKGDATADIR}")
if(NOT _gorbel_bin_to_data STREQUAL "../share/gorbel-qex")
  message(WARNING "gorbel installed to ${CMAKE_INSTALL_BINDIR} will not find its game files in "
                  "${GORBEL_PKGDATADIR} without --data")
endif()

# Tools that make the icons and the README screenshots; they link nothing but the game's own
# libraries and libpng.
add_library(gorbel_dist_png STATIC tools/dist/png_io.cpp)
target_link_libraries(gorbel_dist_png PUBLIC PNG::PNG)
add_executable(gorbel_mkicons tools/dist/mkicons.cpp)
target_link_libraries(gorbel_mkicons PRIVATE gorbel_game gorbel_dist_png)
add_executable(gorbel_png2x tools/dist/png2x.cpp)
target_link_libraries(gorbel_png2x PRIVATE gorbel_dist_png)

# The icons are cut from the sprites in data/IMAGES.DAT at build time.
set(GORBEL_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
if(EXISTS ${CMAKE_SOURCE_DIR}/data/IMAGES.DAT)
  set(_gorbel_icon_outputs ${GORBEL_ICON_DIR}/scalable/apps/${GORBEL_APP_ID}.svg)
  foreach(size ${GORBEL_ICON_SIZES})
    list(APPEND _gorbel_icon_outputs ${GORBEL_ICON_DIR}/${size}x${size}/apps/${GORBEL_APP_ID}.png)
  endforeach()
  add_custom_command(
    OUTPUT ${_gorbel_icon_outputs}
    COMMAND gorbel_mkicons --data ${CMAKE_SOURCE_DIR}/data --out ${GORBEL_ICON_DIR}
            --name ${GORBEL_APP_ID}
    DEPENDS gorbel_mkicons ${CMAKE_SOURCE_DIR}/data/IMAGES.DAT
    COMMENT "Making the icons from data/IMAGES.DAT")
  add_custom_target(gorbel_icons ALL DEPENDS ${_gorbel_icon_outputs})
else()
  # Configure again once the game files are there.
  message(WARNING "data/IMAGES.DAT is missing: no icons, and the install will fail")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data)
endif()

# Remakes the README screenshots in docs/images/ from the scripts in tests/readme_shots/.
add_custom_target(gorbel_readme_shots
  COMMAND ${CMAKE_COMMAND} -DGORBEL=$<TARGET_FILE:gorbel> -DPNG2X=$<TARGET_FILE:gorbel_png2x>
          -DDATA=${CMAKE_SOURCE_DIR}/data -DSCRIPTS=${CMAKE_SOURCE_DIR}/tests/readme_shots
          -DWORK=${CMAKE_BINARY_DIR}/readme_shots -DOUT=${CMAKE_SOURCE_DIR}/docs/images
          -P ${CMAKE_SOURCE_DIR}/tests/readme_shots/make_shots.cmake
  DEPENDS gorbel gorbel_png2x
  COMMENT "Remaking docs/images/ from tests/readme_shots/")

install(TARGETS gorbel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
list(TRANSFORM GORBEL_DATA_FILES PREPEND ${CMAKE_SOURCE_DIR}/data/ OUTPUT_VARIABLE _gorbel_data)
install(FILES ${_gorbel_data} DESTINATION ${GORBEL_PKGDATADIR})
# With the translations (cmake/translations.cmake).
install(FILES ${GORBEL_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GORBEL_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${GORBEL_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
# The manual page names the version of project().
configure_file(dist/gorbel.6 ${CMAKE_BINARY_DIR}/dist/gorbel.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/gorbel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md CHANGELOG.md docs/fidelity.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/gorbel-qex)
