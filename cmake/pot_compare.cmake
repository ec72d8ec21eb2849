# Runs XGETTEXT with the arguments of ARGS_FILE (one a line) in ROOT into MADE, and puts it in
# place of POT unless they differ only in the day made
# (POT-Creation-Date), so that an unchanged template stays as committed. With -DCHECK=ON it
# changes nothing and fails when POT is stale.
file(STRINGS ${ARGS_FILE} args)
execute_process(COMMAND ${XGETTEXT} ${args} -o ${MADE} WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "xgettext failed: ${errors}")
endif()
file(READ ${MADE} made)
set(kept "")
if(EXISTS ${POT})
  file(READ ${POT} kept)
endif()
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" made_body "${made}")
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"" "" kept_body "${kept}")
if(made_body STREQUAL kept_body)
  return()
endif()
if(CHECK)
  message(FATAL_ERROR "${POT} is stale: the sources' texts changed; remake it with "
                      "cmake --build build --target gorbel_pot, then bring the catalogs up to "
                      "date (msgmerge --update po/LANG.po po/gorbel-qex.pot)")
endif()
file(WRITE ${POT} "${made}")
message(STATUS "Made ${POT}")
