# The real-game learners' fast test plays the built program through the bench's harness.
include(${CMAKE_SOURCE_DIR}/bench/real_games/learners.cmake)
if(TARGET gorbel_real_learners_core)
  target_link_libraries(gorbel_tests PRIVATE gorbel_real_learners_core)
  target_compile_definitions(gorbel_tests PRIVATE GORBEL_REAL_LEARNERS=1
                             GORBEL_LEARNERS_PROGRAM="$<TARGET_FILE:gorbel>"
                             GORBEL_LEARNERS_DATA="${CMAKE_SOURCE_DIR}/data")
  add_dependencies(gorbel_tests gorbel)
else()
  target_sources(gorbel_tests PRIVATE ${CMAKE_SOURCE_DIR}/bench/real_games/memory_model.cpp)
endif()
