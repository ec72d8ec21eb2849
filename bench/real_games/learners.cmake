# The real-game learners (bench/real_games/learner_play.h): the ACT-R memory model and the
# learner who plays sessions through the harness, for the bench's command and the suite's fast
# test; included by both, defined once.
include_guard(GLOBAL)
include(${CMAKE_SOURCE_DIR}/bench/real_games/real_games.cmake)
if(TARGET gorbel_real_games)
  set(_dir ${CMAKE_SOURCE_DIR}/bench/real_games)
  add_library(gorbel_real_learners_core STATIC ${_dir}/memory_model.cpp ${_dir}/learner_play.cpp
                                               ${_dir}/learner_figures.cpp)
  target_link_libraries(gorbel_real_learners_core PUBLIC gorbel_real_games)
endif()
