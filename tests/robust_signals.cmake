# The window host's endings under signals, in every state, and when its display goes away
# (tests/robust_signals_test.sh).
set(GORBEL_TEST_LABEL signals)
if(TARGET gorbel_sdl AND UNIX AND NOT APPLE)
  foreach(part HUP INT TERM other display)
    add_test(NAME robust_signals.${part}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/robust_signals_test.sh $<TARGET_FILE:gorbel>
                     ${CMAKE_SOURCE_DIR}/data ${part})
    # Under the sanitizers, the system libraries' own leaks are not ours (as for the window tests).
    set_tests_properties(robust_signals.${part} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180
      ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/robustness_lsan.supp:print_suppressions=0")
  endforeach()
endif()
