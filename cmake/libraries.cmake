# The libraries of src/, one for each layer of docs/architecture.md, shared by the desktop build
# (CMakeLists.txt) and the browser build (src/host/web/CMakeLists.txt). Before including it, set
#   GORBEL_ROOT         the source tree's top
#   GORBEL_PNG_ENCODER  libpng (desktop) or stored (the browser and node, without libpng)
#   GORBEL_NATIVE       ON for the desktop build: the practice record's database, the report
#                       command and, with GORBEL_SDL, the window
#
# Each library sees only its own folders and those of the libraries it links: its include root
# is a folder of links (in the build tree) to its own folders of src/, so an include of a layer
# above it does not build. gorbel_check_includes (tools/layers) keeps the layers inside a
# library too.

set(GORBEL_SRC ${GORBEL_ROOT}/src)
set(GORBEL_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include)

# gorbel_layer(TARGET FOLDERS...): TARGET's public include root shows the FOLDERS of src/
# ("host/common" a nested one; "." the files directly in src/ that TARGET owns, listed after
# FILES).
function(gorbel_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "FOLDERS;FILES")
  set(root ${GORBEL_INCLUDE_ROOTS}/${target})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${arg_FOLDERS})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${GORBEL_SRC}/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  foreach(f ${arg_FILES})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${GORBEL_SRC}/${f} ${root}/${f} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# The sources of the folders.
function(gorbel_sources var)
  set(globs)
  foreach(folder ${ARGN})
    list(APPEND globs ${GORBEL_SRC}/${folder}/*.cpp)
  endforeach()
  file(GLOB found CONFIGURE_DEPENDS ${globs})
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# The emulated PC: pure C++, no host library.
gorbel_sources(_sources platform)
add_library(gorbel_platform STATIC ${_sources})
gorbel_layer(gorbel_platform FOLDERS platform)

# The leaves beside it: how reading and writing fail (a header only), UTF-8, the starting values,
# files written whole or not at all, and the reader of trace lines (shared by the hosts, the
# tools and the game's companions).
add_library(gorbel_result INTERFACE)
gorbel_layer(gorbel_result FOLDERS result)
add_library(gorbel_text INTERFACE)  # UTF-8 read and written (a header only)
gorbel_layer(gorbel_text FOLDERS text)
add_library(gorbel_values STATIC ${GORBEL_SRC}/values/starting_values.cpp)
gorbel_layer(gorbel_values FOLDERS values)
add_library(gorbel_files STATIC ${GORBEL_SRC}/files/atomic_file.cpp ${GORBEL_SRC}/files/same_file.cpp
  ${GORBEL_SRC}/files/stale_temporaries.cpp)
gorbel_layer(gorbel_files FOLDERS files)
target_link_libraries(gorbel_files PUBLIC gorbel_result)
# The texts around the game in the chosen language: gettext's catalogs on the desktop (glibc's
# libintl); every text its own English in the browser for now.
add_library(gorbel_i18n STATIC ${GORBEL_SRC}/i18n/translate.cpp ${GORBEL_SRC}/i18n/language.cpp)
gorbel_layer(gorbel_i18n FOLDERS i18n)
target_link_libraries(gorbel_i18n PUBLIC gorbel_result)
if(NOT EMSCRIPTEN)
  target_compile_definitions(gorbel_i18n PRIVATE GORBEL_HAVE_LIBINTL=1)
endif()
add_library(gorbel_trace_reader STATIC ${GORBEL_SRC}/trace_reader/trace_record.cpp
                                       ${GORBEL_SRC}/trace_reader/json_scan.cpp)
gorbel_layer(gorbel_trace_reader FOLDERS trace_reader)
target_link_libraries(gorbel_trace_reader PUBLIC gorbel_text)

# Players' names: the one key that says two names are one player, and the one check of a name.
# Unicode comes from each edition's own library: utf8proc on the desktop, the browser's own on
# the page (its JavaScript, unicode_browser.js).
if(EMSCRIPTEN)
  add_library(gorbel_names STATIC ${GORBEL_SRC}/names/player_key.cpp
                                  ${GORBEL_SRC}/names/name_check.cpp
                                  ${GORBEL_SRC}/names/unicode_browser.cpp)
  target_link_options(gorbel_names INTERFACE
                      "SHELL:--js-library ${GORBEL_SRC}/names/unicode_browser.js")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
  add_library(gorbel_names STATIC ${GORBEL_SRC}/names/player_key.cpp
                                  ${GORBEL_SRC}/names/name_check.cpp
                                  ${GORBEL_SRC}/names/unicode_utf8proc.cpp)
  target_link_libraries(gorbel_names PRIVATE PkgConfig::UTF8PROC)
endif()
gorbel_layer(gorbel_names FOLDERS names)
target_link_libraries(gorbel_names PUBLIC gorbel_text)

# The game: its state, resources, glyphs, play, effects and screens, on top of the platform.
gorbel_sources(_sources state resources glyphs play effects screens)
add_library(gorbel_game STATIC ${_sources})
gorbel_layer(gorbel_game FOLDERS state resources glyphs play effects screens)
target_link_libraries(gorbel_game PUBLIC gorbel_platform gorbel_values)

# The starting values a person sets (command line, settings files, a script's "# settings" line),
# where they are found, and the options menu's choices remembered.
gorbel_sources(_sources settings)
add_library(gorbel_settings STATIC ${_sources})
gorbel_layer(gorbel_settings FOLDERS settings)
target_link_libraries(gorbel_settings PUBLIC gorbel_values gorbel_files gorbel_trace_reader
                                             gorbel_record_core gorbel_names gorbel_i18n)

# Adaptive practice: the scheduler that chooses the problems from a player's record (pure).
add_library(gorbel_adaptive STATIC
  ${GORBEL_SRC}/adaptive/problem.cpp ${GORBEL_SRC}/adaptive/leitner.cpp
  ${GORBEL_SRC}/adaptive/scheduler.cpp ${GORBEL_SRC}/adaptive/adaptive_play.cpp
  ${GORBEL_SRC}/adaptive/from_record.cpp)
gorbel_layer(gorbel_adaptive FOLDERS adaptive)
target_link_libraries(gorbel_adaptive PUBLIC gorbel_trace_reader gorbel_record_core)

# What the hosts share: the script format, the PNG and dump writers, signals.
gorbel_sources(_sources host/common)
list(FILTER _sources EXCLUDE REGEX "/png_encode_[a-z]+\\.cpp$")
add_library(gorbel_host_common STATIC ${_sources}
                                      ${GORBEL_SRC}/host/common/png_encode_${GORBEL_PNG_ENCODER}.cpp)
gorbel_layer(gorbel_host_common FOLDERS host/common)
target_link_libraries(gorbel_host_common PUBLIC gorbel_platform gorbel_files gorbel_settings gorbel_trace_reader
                      gorbel_adaptive gorbel_i18n PRIVATE gorbel_game)
if(GORBEL_PNG_ENCODER STREQUAL libpng)
  find_package(PNG REQUIRED)
  target_link_libraries(gorbel_host_common PRIVATE PNG::PNG)
endif()

# The headless host: virtual clock, input scripts, dumps and PNG screenshots.
gorbel_sources(_sources host/headless)
add_library(gorbel_headless STATIC ${_sources})
gorbel_layer(gorbel_headless FOLDERS host/headless)
target_link_libraries(gorbel_headless PUBLIC gorbel_host_common)

# The command line and RunOnHost, which the program, the tests and the tools share.
add_library(gorbel_runner STATIC ${GORBEL_SRC}/cli.cpp ${GORBEL_SRC}/run.cpp
                                 ${GORBEL_SRC}/adaptive_run.cpp)
gorbel_layer(gorbel_runner FILES cli.h run.h adaptive_run.h class_folder.h)
target_link_libraries(gorbel_runner PUBLIC gorbel_game gorbel_headless)

# The practice record's pure core, in every edition (no database, no files): games and facts
# counted from the trace, the facts' standings, the weakest facts, the
# class's rows and the CSV text; and beside it the report's text (report.html, what to practise
# next) and the JSON of the page's games and grown-ups' view.
add_library(gorbel_record_core STATIC
  ${GORBEL_SRC}/record/game_record.cpp ${GORBEL_SRC}/record/game_recorder.cpp
  ${GORBEL_SRC}/report/fact_standing.cpp
  ${GORBEL_SRC}/report/record_csv.cpp ${GORBEL_SRC}/report/class_summary.cpp
  ${GORBEL_SRC}/report/spreadsheet_csv.cpp)
gorbel_layer(gorbel_record_core FOLDERS record report)
target_link_libraries(gorbel_record_core PUBLIC gorbel_platform gorbel_trace_reader gorbel_values
                                                gorbel_result gorbel_names)
add_library(gorbel_record_text STATIC
  ${GORBEL_SRC}/report/report_files.cpp ${GORBEL_SRC}/report/record_json.cpp
  ${GORBEL_SRC}/report/practise_next.cpp)
target_link_libraries(gorbel_record_text PUBLIC gorbel_record_core)

if(GORBEL_NATIVE)
  gorbel_sources(_sources host/sdl)
  if(GORBEL_SDL AND _sources)
    find_package(SDL2 REQUIRED)
    add_library(gorbel_sdl STATIC ${_sources})
    gorbel_layer(gorbel_sdl FOLDERS host/sdl)
    target_link_libraries(gorbel_sdl PUBLIC gorbel_host_common SDL2::SDL2 ${CMAKE_DL_LIBS})
  endif()

  # The desktop keeps the practice record's games in SQLite and makes the report from them.
  find_package(SQLite3 REQUIRED)
  add_library(gorbel_history STATIC ${GORBEL_SRC}/record/store_sqlite.cpp
                                    ${GORBEL_SRC}/record/record_file.cpp
                                    ${GORBEL_SRC}/record/sqlite_guard.cpp
                                    ${GORBEL_SRC}/record/record_session.cpp)
  target_link_libraries(gorbel_history PUBLIC gorbel_record_core gorbel_platform gorbel_i18n
                                             SQLite::SQLite3)
  # The player's games read from the record's database for adaptive practice.
  add_library(gorbel_adaptive_record STATIC ${GORBEL_SRC}/adaptive/record_games.cpp)
  target_link_libraries(gorbel_adaptive_record PUBLIC gorbel_adaptive gorbel_history)
  add_library(gorbel_report STATIC ${GORBEL_SRC}/report/grid_picture.cpp
                                   ${GORBEL_SRC}/report/report_command.cpp
                                   ${GORBEL_SRC}/report/class_page.cpp
                                   ${GORBEL_SRC}/report/record_sources.cpp
                                   ${GORBEL_SRC}/report/forgotten_children.cpp)
  find_package(PNG REQUIRED)
  target_link_libraries(gorbel_report PUBLIC gorbel_history gorbel_record_text gorbel_files
                                             gorbel_platform PNG::PNG)

  target_sources(gorbel_runner PRIVATE ${GORBEL_SRC}/class_folder.cpp)
  target_link_libraries(gorbel_runner PUBLIC gorbel_report gorbel_adaptive_record)
  target_compile_definitions(gorbel_runner PRIVATE GORBEL_HAVE_HISTORY=1)
  if(TARGET gorbel_sdl)
    target_link_libraries(gorbel_runner PUBLIC gorbel_sdl)
    target_compile_definitions(gorbel_runner PRIVATE GORBEL_HAVE_SDL=1)
  endif()
endif()
