# The window host's endings under signals, in every state (tests/robust_signals_test.sh).
if(TARGET gorbel_sdl AND UNIX AND NOT APPLE)
  add_test(NAME robust_signals
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/robust_signals_test.sh $<TARGET_FILE:gorbel>
                   ${CMAKE_SOURCE_DIR}/data)
  # Under the sanitizers, the system libraries' own leaks are not ours (as for sdl_window).
  set_tests_properties(robust_signals PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/robustness_lsan.supp:print_suppressions=0")
endif()
