# Simulated children who play real headless games of the program (bench/real_games/child.h),
# used by the bench's commands and by the suite's fast test; included by both, defined once.
include_guard(GLOBAL)
if(TARGET gorbel_history)
  # The day of each session is set by libfaketime (Debian: faketime), preloaded into the run.
  find_library(GORBEL_LIBFAKETIME NAMES libfaketime.so.1
               PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/faketime /usr/lib/faketime
                     /usr/lib64/faketime /usr/local/lib/faketime
               NO_DEFAULT_PATH)
  set(_dir ${CMAKE_SOURCE_DIR}/bench/real_games)
  add_library(gorbel_real_games STATIC ${_dir}/game_process.cpp ${_dir}/session.cpp
                                       ${_dir}/fluent_child.cpp)
  target_include_directories(gorbel_real_games PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(gorbel_real_games PUBLIC gorbel_history gorbel_record_core)
  if(GORBEL_LIBFAKETIME)
    target_compile_definitions(gorbel_real_games PRIVATE
                               GORBEL_LIBFAKETIME="${GORBEL_LIBFAKETIME}")
  else()
    message(STATUS "libfaketime not found (Debian: faketime): real games cannot be played")
  endif()
endif()
