# Runs PROGRAM with ARGS ("|"-separated) and checks its exit code and what it printed: the stream
# STREAM (stdout or stderr) must match the regular expression MATCH; a failing run (exit code not 0)
# must leave standard output empty, so that nothing mistakes an error for a result.
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(text "${out}")
if(STREAM STREQUAL "stderr")
  set(text "${err}")
endif()
if(NOT rc STREQUAL EXPECT_EXIT)
  message(FATAL_ERROR "exit code ${rc}, expected ${EXPECT_EXIT}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT text MATCHES "${MATCH}")
  message(FATAL_ERROR "${STREAM} does not match '${MATCH}'\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(NOT EXPECT_EXIT STREQUAL "0" AND NOT out STREQUAL "")
  message(FATAL_ERROR "a failing run printed on standard output:\n${out}")
endif()
