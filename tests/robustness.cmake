# Robustness: the soak bot (tools/bot), the fuzz targets (tests/fuzz) and the tests that replay
# their inputs. Included by tests/CMakeLists.txt.
set(GORBEL_TEST_LABEL robust)

set(GORBEL_BOT_DIR ${CMAKE_SOURCE_DIR}/tools/bot)
file(GLOB GORBEL_BOT_SOURCES CONFIGURE_DEPENDS ${GORBEL_BOT_DIR}/*.cpp)
list(FILTER GORBEL_BOT_SOURCES EXCLUDE REGEX "/main\\.cpp$")
add_library(gorbel_bot_lib STATIC ${GORBEL_BOT_SOURCES})
target_include_directories(gorbel_bot_lib PUBLIC ${GORBEL_BOT_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(gorbel_bot_lib PUBLIC gorbel_runner gorbel_trace_reader)

add_executable(gorbel_bot ${GORBEL_BOT_DIR}/main.cpp)
target_link_libraries(gorbel_bot PRIVATE gorbel_bot_lib)

# The soak: at least 1000 complete games over a few hundred runs. The sanitizer build plays a
# shorter soak with the same rules, to keep the whole test run within a few minutes.
if(GORBEL_SANITIZE)
  set(GORBEL_SOAK_ARGS --runs 100 --min-games 300)
else()
  set(GORBEL_SOAK_ARGS --runs 300 --min-games 1000)
endif()
add_test(NAME robust_bot_soak
         COMMAND gorbel_bot ${GORBEL_SOAK_ARGS} --seed 1 --require-coverage
                 --trace-dir ${CMAKE_CURRENT_BINARY_DIR}/bot-failures)
set_tests_properties(robust_bot_soak PROPERTIES TIMEOUT 600)
# A shorter soak on the game's own files, whose blocks are drawn where the synthetic ones are.
if(EXISTS ${CMAKE_SOURCE_DIR}/data/IMAGES.DAT)
  add_test(NAME robust_bot_soak_game_files
           COMMAND gorbel_bot --runs 60 --min-games 200 --seed 2 --data ${CMAKE_SOURCE_DIR}/data
                   --trace-dir ${CMAKE_CURRENT_BINARY_DIR}/bot-failures-game-files)
  set_tests_properties(robust_bot_soak_game_files PROPERTIES TIMEOUT 600)
endif()

set(GORBEL_FUZZ_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
target_sources(gorbel_tests PRIVATE ${GORBEL_FUZZ_SOURCE_DIR}/fuzz_checks.cpp)
target_link_libraries(gorbel_tests PRIVATE gorbel_bot_lib)
target_compile_definitions(gorbel_tests PRIVATE GORBEL_FUZZ_DIR="${GORBEL_FUZZ_SOURCE_DIR}")
target_include_directories(gorbel_tests PRIVATE ${GORBEL_FUZZ_SOURCE_DIR})

# libFuzzer targets, for a clang build configured with -DGORBEL_FUZZ=ON -DGORBEL_SANITIZE=ON:
#   CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DGORBEL_FUZZ=ON -DGORBEL_SANITIZE=ON \
#     -DGORBEL_SDL=OFF -DGORBEL_BENCH=OFF
#   cmake --build build-fuzz --target gorbel_fuzzers
#   build-fuzz/tests/fuzz_screen_image -max_total_time=600 NEW_DIR tests/fuzz/corpus/screen_image
option(GORBEL_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(GORBEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "GORBEL_FUZZ needs clang (CXX=clang++-14)")
  endif()
  # Coverage for the code under test, not just the entry points.
  foreach(lib gorbel_platform gorbel_values gorbel_game gorbel_settings gorbel_host_common
              gorbel_headless gorbel_trace_reader gorbel_record_core gorbel_record_text
              gorbel_adaptive)
    target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
  endforeach()
  add_custom_target(gorbel_fuzzers)
  foreach(target screen_image sprite_data script trace record_lines settings)
    add_executable(fuzz_${target} ${GORBEL_FUZZ_SOURCE_DIR}/${target}_fuzzer.cpp
                                  ${GORBEL_FUZZ_SOURCE_DIR}/fuzz_checks.cpp)
    target_link_libraries(fuzz_${target} PRIVATE gorbel_game gorbel_headless gorbel_record_text)
    target_compile_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(gorbel_fuzzers fuzz_${target})
  endforeach()
endif()
