# Fails, naming them, when a test of the build has no label (ctest -LE . leaves out every test
# that has one). Run with -P, CTEST and BUILD set.
execute_process(COMMAND ${CTEST} -N -LE . WORKING_DIRECTORY ${BUILD} OUTPUT_VARIABLE out
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD}:\n${out}")
endif()
if(NOT out MATCHES "Total Tests: 0")
  string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" unlabelled "${out}")
  list(JOIN unlabelled "\n  " list)
  message(FATAL_ERROR "tests without a label (give them LABELS, or register them in tests/, "
                      "where they get one):\n  ${list}")
endif()
