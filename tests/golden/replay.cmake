# Plays golden runs and compares them with their frozen trace, dumps and standard error, or
# (MODE update) freezes them anew and prints what changed. A golden is a folder of this one
# holding `script` (a headless script with a "# ticks N" line), `trace.jsonl`, its `*.scr`
# dumps and, when the run writes to it, `stderr.txt`.
#   cmake -DGORBEL=path [-DNODE_JS=gorbel.js] -DCOMPARE=gorbel_golden -DDATA=dir -DWORK=dir
#         [-DGOLDEN=name] [-DMODE=check|update] -P replay.cmake
# With NODE_JS the game is `node NODE_JS` (the web build's core) instead of GORBEL. Without
# GOLDEN every golden is played. A script line "# golden data: cut FILE to N bytes" plays on a
# copy of DATA with FILE cut short.
foreach(var COMPARE DATA WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "replay.cmake needs -D${var}=...")
  endif()
  get_filename_component(${var} ${${var}} ABSOLUTE)
endforeach()
if(NODE_JS)
  get_filename_component(NODE_JS ${NODE_JS} ABSOLUTE)
  set(game node ${NODE_JS})
elseif(GORBEL)
  get_filename_component(game ${GORBEL} ABSOLUTE)
else()
  message(FATAL_ERROR "replay.cmake needs -DGORBEL=... or -DNODE_JS=...")
endif()
if(NOT MODE)
  set(MODE check)
endif()
set(goldens_dir ${CMAKE_CURRENT_LIST_DIR})

if(GOLDEN)
  set(names ${GOLDEN})
else()
  file(GLOB scripts RELATIVE ${goldens_dir} ${goldens_dir}/*/script)
  set(names "")
  foreach(s ${scripts})
    get_filename_component(n ${s} DIRECTORY)
    list(APPEND names ${n})
  endforeach()
  list(SORT names)
endif()

set(failed "")
foreach(name ${names})
  set(frozen ${goldens_dir}/${name})
  set(work ${WORK}/${name})
  file(REMOVE_RECURSE ${work})
  file(MAKE_DIRECTORY ${work}/run)

  # The game files, damaged when the script asks for it.
  set(data ${DATA})
  file(STRINGS ${frozen}/script damage REGEX "^# golden data: ")
  if(damage)
    set(data ${work}/data)
    file(COPY ${DATA}/ DESTINATION ${data})
    foreach(line ${damage})
      if(line MATCHES "^# golden data: cut ([A-Za-z0-9.]+) to ([0-9]+) bytes$")
        file(READ ${DATA}/${CMAKE_MATCH_1} contents LIMIT ${CMAKE_MATCH_2})
        file(WRITE ${data}/${CMAKE_MATCH_1} "${contents}")
      else()
        message(FATAL_ERROR "golden ${name}: cannot read '${line}'")
      endif()
    endforeach()
  endif()

  execute_process(
    COMMAND ${game} --headless --script ${frozen}/script --trace trace.jsonl --data ${data}
    WORKING_DIRECTORY ${work}/run
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
  if(NOT status MATCHES "^[0-9]+$")
    message("golden ${name}: the game did not end normally: ${status}")
    list(APPEND failed ${name})
    continue()
  endif()
  if(NOT errors STREQUAL "")
    file(WRITE ${work}/run/stderr.txt "${errors}")
  endif()

  set(frozen_errors "")
  if(EXISTS ${frozen}/stderr.txt)
    file(READ ${frozen}/stderr.txt frozen_errors)
  endif()

  if(MODE STREQUAL "update")
    execute_process(COMMAND ${COMPARE} changes ${name} ${frozen} ${work}/run
                            --pictures ${work}/pictures)
    if(EXISTS ${frozen}/trace.jsonl AND NOT frozen_errors STREQUAL errors)
      message("golden ${name}: standard error was '${frozen_errors}', now '${errors}'")
    endif()
    file(GLOB old ${frozen}/*.scr ${frozen}/trace.jsonl ${frozen}/stderr.txt)
    if(old)
      file(REMOVE ${old})
    endif()
    file(GLOB new ${work}/run/*.scr ${work}/run/trace.jsonl ${work}/run/stderr.txt)
    file(COPY ${new} DESTINATION ${frozen})
    continue()
  endif()

  execute_process(COMMAND ${COMPARE} check ${name} ${frozen} ${work}/run
                          --pictures ${work}/pictures
                  RESULT_VARIABLE differ)
  # Standard error may gain lines (a host's plainer messages); the frozen lines stay, in order.
  string(REPLACE ";" "," frozen_lines "${frozen_errors}")
  string(REPLACE "\n" ";" frozen_lines "${frozen_lines}")
  string(REPLACE ";" "," now_lines "${errors}")
  string(REPLACE "\n" ";" now_lines "${now_lines}")
  set(added "")
  foreach(line ${now_lines})
    list(LENGTH frozen_lines left)
    if(left GREATER 0)
      list(GET frozen_lines 0 wanted)
      if(line STREQUAL wanted)
        list(REMOVE_AT frozen_lines 0)
        continue()
      endif()
    endif()
    list(APPEND added "${line}")
  endforeach()
  if(frozen_lines)
    message("golden ${name}: standard error: frozen '${frozen_errors}', now '${errors}'")
    set(differ 1)
  elseif(added)
    list(LENGTH added count)
    message("golden ${name}: standard error has ${count} new line(s), passed over")
  endif()
  if(NOT differ EQUAL 0)
    list(APPEND failed ${name})
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "golden runs that differ: ${failed} (if the classic game was changed on "
                      "purpose, see \"Golden runs\" in the README)")
endif()
