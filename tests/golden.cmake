# Golden runs: recorded games of the classic game, frozen in tests/golden/, replayed and
# compared event by event and pixel by pixel (tests/golden/replay.cmake). Included by
# tests/CMakeLists.txt; the node replay is in web.cmake.
#   cmake --build build --target gorbel_golden_update   freezes them anew and prints the changes
set(GORBEL_GOLDEN_DIR ${CMAKE_CURRENT_LIST_DIR}/golden)
set(GORBEL_GOLDEN_TOOL_DIR ${CMAKE_SOURCE_DIR}/tools/golden)
add_library(gorbel_golden_compare STATIC ${GORBEL_GOLDEN_TOOL_DIR}/trace_diff.cpp
                                         ${GORBEL_GOLDEN_TOOL_DIR}/dump_diff.cpp)
target_include_directories(gorbel_golden_compare PUBLIC ${GORBEL_GOLDEN_TOOL_DIR}
                           PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tools/dist)
target_link_libraries(gorbel_golden_compare PUBLIC gorbel_trace_reader PRIVATE gorbel_dist_png)
add_executable(gorbel_golden ${GORBEL_GOLDEN_TOOL_DIR}/main.cpp)
target_link_libraries(gorbel_golden PRIVATE gorbel_golden_compare)
target_link_libraries(gorbel_tests PRIVATE gorbel_golden_compare)

file(GLOB GORBEL_GOLDEN_SCRIPTS CONFIGURE_DEPENDS ${GORBEL_GOLDEN_DIR}/*/script)
foreach(script ${GORBEL_GOLDEN_SCRIPTS})
  get_filename_component(dir ${script} DIRECTORY)
  get_filename_component(name ${dir} NAME)
  add_test(NAME golden.${name}
    COMMAND ${CMAKE_COMMAND} -DGORBEL=$<TARGET_FILE:gorbel> -DCOMPARE=$<TARGET_FILE:gorbel_golden>
            -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${CMAKE_CURRENT_BINARY_DIR}/golden
            -DGOLDEN=${name} -P ${GORBEL_GOLDEN_DIR}/replay.cmake)
endforeach()

add_custom_target(gorbel_golden_update
  COMMAND ${CMAKE_COMMAND} -DGORBEL=$<TARGET_FILE:gorbel> -DCOMPARE=$<TARGET_FILE:gorbel_golden>
          -DDATA=${CMAKE_SOURCE_DIR}/data -DWORK=${CMAKE_BINARY_DIR}/golden-update -DMODE=update
          -P ${GORBEL_GOLDEN_DIR}/replay.cmake
  DEPENDS gorbel gorbel_golden
  COMMENT "Freezing the golden runs anew"
  USES_TERMINAL)
