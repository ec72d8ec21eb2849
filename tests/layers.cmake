# The layers of src/: every #include keeps to the table of allowed folder-to-folder includes in
# docs/architecture.md. The small trees under layers/ show the check catching an include that
# points up, a folder without a row and a table with a loop.
add_executable(gorbel_check_includes ${CMAKE_SOURCE_DIR}/tools/layers/check_includes.cpp)

add_test(NAME layers.includes
  COMMAND gorbel_check_includes ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/docs/architecture.md)

set(_layers ${CMAKE_CURRENT_LIST_DIR}/layers)
foreach(case
    "upward|src/low/low.h:2: low may not include high \\(high/high.h\\)"
    "unlisted|src/extra/extra.h: the folder extra has no row"
    "loop|the layers' table has a loop: a -> b -> a")
  string(REPLACE "|" ";" _parts "${case}")
  list(GET _parts 0 _name)
  list(GET _parts 1 _expected)
  set(_tree ${_name})
  if(_name STREQUAL unlisted)
    set(_tree upward)
  endif()
  add_test(NAME layers.catches_${_name}
    COMMAND gorbel_check_includes ${_layers}/${_tree}/src ${_layers}/${_tree}/architecture.md)
  set_tests_properties(layers.catches_${_name} PROPERTIES PASS_REGULAR_EXPRESSION "${_expected}")
endforeach()
