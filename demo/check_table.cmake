# Fails the build when a packed string table lacks a name its program looks up (remover:
# or holds it blank).  cmake -DSTRTABLE=... -DPROGRAM=setup|remover -DTABLE=... -P check_table.cmake
execute_process(COMMAND ${STRTABLE} check --${PROGRAM} ${TABLE}
                RESULT_VARIABLE result OUTPUT_VARIABLE names ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT names STREQUAL "")
  string(REPLACE "\n" " " names "${names}")
  message(FATAL_ERROR "${TABLE}: missing for ${PROGRAM}: ${names}${error}")
endif()
