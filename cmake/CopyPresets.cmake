# cmake -DSOURCE=<folder> -DDESTINATION=<folder> [-DPATTERN=<glob>] -P CopyPresets.cmake
# Copies the files of SOURCE that PATTERN names (default */*.kpt: <Folder>/<Name>.kpt) to the
# same place below DESTINATION, and nothing else of SOURCE (the presets sit beside the
# build's own files). An empty SOURCE copies nothing: the package has no module for them.
if(SOURCE STREQUAL "")
  return()
endif()
if(NOT DEFINED PATTERN)
  set(PATTERN "*/*.kpt")
endif()
file(GLOB presets RELATIVE "${SOURCE}" "${SOURCE}/${PATTERN}")
if(NOT presets)
  message(FATAL_ERROR "no presets in ${SOURCE}")
endif()
foreach(preset IN LISTS presets)
  get_filename_component(folder "${preset}" DIRECTORY)
  file(COPY "${SOURCE}/${preset}" DESTINATION "${DESTINATION}/${folder}")
endforeach()
