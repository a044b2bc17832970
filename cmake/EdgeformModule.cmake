# The link shape every Linux plug-in module shares: its own C++ runtime, so hosts built
# with any runtime can load it; only the entry points named in the version script
# `exports_map` exported; no symbol left for the host to resolve (not checked in the
# sanitizer builds, whose runtime the host program brings); and kept mapped once loaded.
# That runtime allocates buffers at every load that no unload frees (its exception
# pool), and hosts unload modules often: scanners load each many times, LV2 hosts
# unload a binary when its last instance goes. A module that stays loaded is
# initialised once.
function(edgeform_linux_module target exports_map)
  target_link_options(${target} PRIVATE
    -static-libstdc++ -static-libgcc
    -Wl,--version-script=${exports_map}
    -Wl,--exclude-libs,ALL
    -Wl,-z,nodelete)
  if(NOT EDGEFORM_SANITIZE AND NOT EDGEFORM_TSAN)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports_map})
endfunction()
