# The simulated learners of bench/adaptive, for the fast check that adaptive practice beats the
# uniform draw.
target_sources(gorbel_tests PRIVATE ${CMAKE_SOURCE_DIR}/bench/adaptive/learner_model.cpp)
target_include_directories(gorbel_tests PRIVATE ${CMAKE_SOURCE_DIR})
