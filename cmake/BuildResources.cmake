# Turns the SQL source of the device database into the SQLite file beside the executable.
# Run by the build with SRC_DIR (the source Resources/) and OUT_DIR (the copy beside the program).
# Any SQL error fails the build and leaves no database behind: a half-loaded file would answer the
# register queries with a partial map instead of failing.
if(EXISTS ${SRC_DIR}/DeviceDB.sql)
  find_program(SQLITE3 sqlite3 REQUIRED)
  set(db ${OUT_DIR}/DeviceDB.sqlite)
  file(REMOVE ${db} ${db}.tmp)
  execute_process(COMMAND ${SQLITE3} -bail ${db}.tmp
                  INPUT_FILE ${SRC_DIR}/DeviceDB.sql
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    file(REMOVE ${db}.tmp)
    message(FATAL_ERROR "DeviceDB.sql could not be loaded into SQLite:\n${err}")
  endif()
  file(RENAME ${db}.tmp ${db})
endif()
