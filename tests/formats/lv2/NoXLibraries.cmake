# Fails when BINARY needs a library of the window system or the drawing (its DT_NEEDED entries).
execute_process(COMMAND readelf -d ${BINARY} RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf cannot read ${BINARY}")
endif()
if(output MATCHES "NEEDED[^\n]*(libX|libxcb|libxkb|libcairo|libpng|libGL)")
  message(FATAL_ERROR "${BINARY} needs a window-system library:\n${output}")
endif()
