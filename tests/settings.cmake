# Starting values and remembered settings in the desktop window (under its own Xvfb).
set(GORBEL_TEST_LABEL window)
if(TARGET gorbel_sdl AND UNIX AND NOT APPLE)
  add_test(NAME settings_window
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/settings/window_test.sh $<TARGET_FILE:gorbel>
                   ${CMAKE_SOURCE_DIR}/data ${CMAKE_BINARY_DIR}/settings-shots)
  set_tests_properties(settings_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
