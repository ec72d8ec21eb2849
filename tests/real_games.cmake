# The fast real-game test plays the built program through the bench's harness.
include(${CMAKE_SOURCE_DIR}/bench/real_games/real_games.cmake)
if(TARGET gorbel_real_games)
  target_link_libraries(gorbel_tests PRIVATE gorbel_real_games)
  target_compile_definitions(gorbel_tests PRIVATE GORBEL_REAL_GAMES=1)
endif()
