# Runs every *.script of this folder headless and doubles each screenshot it takes for the
# README, each pixel a 2x2 square:
#   cmake -DGORBEL=... -DPNG2X=... -DDATA=data -DSCRIPTS=tests/readme_shots -DWORK=dir -DOUT=dir
#         [-DCHECK=ON] -P make_shots.cmake
# A screenshot line may end in "# screen: NAME"; with CHECK the run fails unless the trace shows
# that screen at the moment of the shot, so a script that no longer catches its screen is noticed.
foreach(var GORBEL PNG2X DATA SCRIPTS WORK OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_shots.cmake needs -D${var}=...")
  endif()
  get_filename_component(${var} ${${var}} ABSOLUTE)
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${OUT})
file(GLOB scripts ${SCRIPTS}/*.script)
if(NOT scripts)
  message(FATAL_ERROR "no scripts in ${SCRIPTS}")
endif()

# The name of the last screen the trace shows at or before time t (ms).
function(screen_at trace t out)
  file(STRINGS ${trace} events REGEX "\"ev\":\"screen\"")
  set(name "")
  foreach(e ${events})
    if(e MATCHES "^{\"t\":([0-9.]+),\"ev\":\"screen\",\"name\":\"([a-z]+)\"")
      if(CMAKE_MATCH_1 LESS_EQUAL t)
        set(name ${CMAKE_MATCH_2})
      endif()
    endif()
  endforeach()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

foreach(script ${scripts})
  get_filename_component(base ${script} NAME_WE)
  set(trace ${WORK}/${base}.jsonl)
  execute_process(
    COMMAND ${GORBEL} --headless --script ${script} --data ${DATA} --trace ${trace}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status
    ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
    message(FATAL_ERROR "${script}: gorbel ended with status ${status}: ${errors}")
  endif()

  file(STRINGS ${script} shots REGEX "^[0-9.]+[ \t]+screenshot[ \t]")
  if(NOT shots)
    message(FATAL_ERROR "${script} takes no screenshot")
  endif()
  foreach(shot ${shots})
    if(NOT shot MATCHES "^([0-9.]+)[ \t]+screenshot[ \t]+([^ \t#]+)")
      message(FATAL_ERROR "${script}: cannot read '${shot}'")
    endif()
    set(t ${CMAKE_MATCH_1})
    set(png ${CMAKE_MATCH_2})
    if(CHECK AND shot MATCHES "#[ \t]*screen:[ \t]*([a-z]+)")
      set(expected ${CMAKE_MATCH_1})
      screen_at(${trace} ${t} shown)
      if(NOT shown STREQUAL expected)
        message(FATAL_ERROR "${script}: ${png} at ${t} ms shows the screen '${shown}', "
                            "not '${expected}'")
      endif()
    endif()
    execute_process(COMMAND ${PNG2X} ${WORK}/${png} ${OUT}/${png} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${script}: could not scale ${png}")
    endif()
    message(STATUS "${OUT}/${png}")
  endforeach()
endforeach()
