# cmake -DSOURCE=<folder> -DDESTINATION=<folder> -P CopyPresets.cmake
# Copies SOURCE/<Folder>/<Name>.kpt to DESTINATION/<Folder>/<Name>.kpt, and nothing else
# of SOURCE (the presets sit beside the build's own files).
file(GLOB presets RELATIVE "${SOURCE}" "${SOURCE}/*/*.kpt")
if(NOT presets)
  message(FATAL_ERROR "no presets in ${SOURCE}")
endif()
foreach(preset IN LISTS presets)
  get_filename_component(folder "${preset}" DIRECTORY)
  file(COPY "${SOURCE}/${preset}" DESTINATION "${DESTINATION}/${folder}")
endforeach()
