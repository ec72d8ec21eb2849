# The desktop host: unit tests of its SDL-free parts, and a run of the game in a real window
# under Xvfb, driven with real key events.
set(GORBEL_TEST_LABEL window)
if(TARGET gorbel_sdl)
  file(GLOB SDL_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/*_test.cpp)
  if(SDL_HOST_TEST_SOURCES)
    add_executable(gorbel_sdl_tests ${SDL_HOST_TEST_SOURCES})
    target_link_libraries(gorbel_sdl_tests PRIVATE gorbel_sdl GTest::gtest GTest::gtest_main)
    gtest_discover_tests(gorbel_sdl_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()

  if(UNIX AND NOT APPLE)
    find_package(X11 REQUIRED)
    add_executable(gorbel_x11_probe ${CMAKE_CURRENT_SOURCE_DIR}/sdl/x11_probe.c)
    target_link_libraries(gorbel_x11_probe PRIVATE X11::X11 PNG::PNG)
    # In parts, each under a display of its own, so that they run side by side.
    foreach(part picture pause keys game endings faults fullscreen openbox roster lost languages)
      add_test(NAME sdl_window.${part}
               COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/window_test.sh $<TARGET_FILE:gorbel>
                       ${CMAKE_SOURCE_DIR}/data $<TARGET_FILE:gorbel_x11_probe> ${part})
      # Exit status 77: Xvfb cannot start here, so nothing was tested.
      set_tests_properties(sdl_window.${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
    endforeach()
  endif()
endif()
