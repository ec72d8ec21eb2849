# The browser build: built with Emscripten by ./web, played in headless Chromium, and its game
# core run on node against the native program.
set(GORBEL_TEST_LABEL web)
set(GORBEL_WEB_OUT ${CMAKE_BINARY_DIR}/web)

add_test(NAME web.build
  COMMAND ${CMAKE_SOURCE_DIR}/web --out ${GORBEL_WEB_OUT} --data ${CMAKE_SOURCE_DIR}/data --werror
          build)
set_tests_properties(web.build PROPERTIES FIXTURES_SETUP gorbel_web TIMEOUT 1800
                     PROCESSORS ${GORBEL_TEST_BUILD_JOBS} ENVIRONMENT JOBS=${GORBEL_TEST_BUILD_JOBS})

add_test(NAME web.core_matches_native
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/web/core_trace.sh 4242 $<TARGET_FILE:gorbel>
          ${GORBEL_WEB_OUT}/node/gorbel.js ${CMAKE_SOURCE_DIR}/data
          ${CMAKE_CURRENT_LIST_DIR}/web/scripts/session.txt
          ${CMAKE_CURRENT_LIST_DIR}/web/scripts/break.txt)
set_tests_properties(web.core_matches_native PROPERTIES FIXTURES_REQUIRED gorbel_web TIMEOUT 600)

# The page's stored games written into a desktop record, for web.adaptive to play the same games
# with the native program.
if(TARGET gorbel_history)
  add_executable(gorbel_games_to_record ${CMAKE_CURRENT_LIST_DIR}/web/games_to_record.cpp)
  target_include_directories(gorbel_games_to_record PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(gorbel_games_to_record PRIVATE gorbel_history gorbel_record_text)
endif()

# The page in headless Chromium: with the keyboard against the desktop program (page), by taps on
# a phone, paused, on a laptop (play), the bundle served, offline and from a file (bundle), and
# the starting values and practice sets from the address (settings), adaptive practice (adaptive),
# and the page around the game: the grown-ups' view, taps, the window's keys, a phone (controls);
# who is playing, asked from a class's roster (roster); players' names as the desktop takes them
# and finds them (names); a child on a phone or a tablet and the grown-up who hands it over
# (phone).
foreach(part page play bundle settings adaptive controls roster names phone)
  set(_file ${part}.test.mjs)
  if(part STREQUAL page)
    set(_file e2e.test.mjs)
    set(_name web.page_in_chromium)
  else()
    set(_name web.${part})
  endif()
  add_test(NAME ${_name}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/web/e2e.sh ${_file} ${GORBEL_WEB_OUT} $<TARGET_FILE:gorbel>
            ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(${_name} PROPERTIES FIXTURES_REQUIRED gorbel_web TIMEOUT 600
    SKIP_REGULAR_EXPRESSION "chromium cannot start" LABELS "web;browser")
  if(part STREQUAL adaptive AND TARGET gorbel_games_to_record)
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT GORBEL_GAMES_TO_RECORD=$<TARGET_FILE:gorbel_games_to_record>)
  endif()
endforeach()

# The golden runs (tests/golden/) replayed by the node core, compared with the same frozen files.
add_test(NAME web.golden
  COMMAND ${CMAKE_COMMAND} -DNODE_JS=${GORBEL_WEB_OUT}/node/gorbel.js
          -DCOMPARE=$<TARGET_FILE:gorbel_golden> -DDATA=${CMAKE_SOURCE_DIR}/data
          -DWORK=${CMAKE_CURRENT_BINARY_DIR}/golden-web -P ${CMAKE_CURRENT_LIST_DIR}/golden/replay.cmake)
set_tests_properties(web.golden PROPERTIES FIXTURES_REQUIRED gorbel_web TIMEOUT 600)
