# Turns the SQL source of the device database into the SQLite file beside the executable.
# Run by the build with SRC_DIR (the source Resources/) and OUT_DIR (the copy beside the program).
if(EXISTS ${SRC_DIR}/DeviceDB.sql)
  find_program(SQLITE3 sqlite3 REQUIRED)
  file(REMOVE ${OUT_DIR}/DeviceDB.sqlite)
  execute_process(COMMAND ${SQLITE3} ${OUT_DIR}/DeviceDB.sqlite
                  INPUT_FILE ${SRC_DIR}/DeviceDB.sql RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "DeviceDB.sql could not be loaded into SQLite")
  endif()
endif()
