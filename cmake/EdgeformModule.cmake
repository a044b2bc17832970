# The link shape every Linux plug-in module shares: its own C++ runtime, so hosts built
# with any runtime can load it; only the entry points named in the version script
# `exports_map` exported; and no symbol left for the host to resolve (not checked in the
# sanitizer builds, whose runtime the host program brings).
function(edgeform_linux_module target exports_map)
  target_link_options(${target} PRIVATE
    -static-libstdc++ -static-libgcc
    -Wl,--version-script=${exports_map}
    -Wl,--exclude-libs,ALL)
  if(NOT EDGEFORM_SANITIZE AND NOT EDGEFORM_TSAN)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports_map})
endfunction()
