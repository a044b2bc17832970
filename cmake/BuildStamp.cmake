# The about box's build stamp (editor/BuildStamp.h), taken when a program is linked.
#
# edgeform_add_build_stamp(<target>) gives the module or executable <target> the stamp's
# definitions in a source that the build writes anew whenever something <target> is linked
# from has changed: its own objects, every library it links directly or through others,
# and its LINK_DEPENDS. So a rebuild that relinks <target> also restamps it, and a build
# with nothing to do writes nothing and links nothing. The date and time are UTC; a
# SOURCE_DATE_EPOCH in the build's environment (else in the configure's) fixes them, so
# that a reproducible build gives the same bytes. Every program that shows the about box
# needs one call; without it the link misses edgeform::buildDate.

include_guard(GLOBAL)

function(edgeform_add_build_stamp target)
  set(stamp_library ${target}_build_stamp)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}BuildStamp.cpp)
  get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteBuildStamp.cmake)
  set(template ${root}/editor/BuildStamp.cpp.in)
  # The inputs of the link are known only once every library is defined: collected at
  # the end of the configure into a property of the stamp's library.
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${template} -DOUTPUT=${source}
            "-DCONFIGURED_EPOCH=$ENV{SOURCE_DATE_EPOCH}" -P ${script}
    DEPENDS ${script} ${template} $<TARGET_OBJECTS:${target}>
            $<GENEX_EVAL:$<TARGET_PROPERTY:${stamp_library},EDGEFORM_STAMP_INPUTS>>
    COMMENT "Stamping ${target} with the build's date and time"
    VERBATIM)
  add_library(${stamp_library} OBJECT ${source})
  target_include_directories(${stamp_library} PRIVATE ${root})
  edgeform_warnings(${stamp_library})
  # The target links the stamp's object by its path, and only its link waits for it: a
  # target dependency on the stamp's library would make the target's own objects wait for
  # the stamp, which waits for them.
  target_link_options(${target} PRIVATE $<TARGET_OBJECTS:${stamp_library}>)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_OBJECTS:${stamp_library}>)
  # A deferred call reads its arguments' variables when it runs: the name goes in now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _edgeform_collect_stamp_inputs [[${target}]])")
endfunction()

# Sets EDGEFORM_STAMP_INPUTS of <target>'s stamp library to the files of everything
# <target> links, through the whole link graph. Imported libraries (the system's) are
# left out: they do not change with the tree.
function(_edgeform_collect_stamp_inputs target)
  set(stamp_library ${target}_build_stamp)
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  set(inputs "")
  while(pending)
    list(POP_FRONT pending item)
    # A static library's private dependencies reach its users as $<LINK_ONLY:name>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${item}")
    if(NOT TARGET "${library}")
      continue()
    endif()
    get_target_property(aliased ${library} ALIASED_TARGET)
    if(aliased)
      set(library ${aliased})
    endif()
    if(library IN_LIST seen OR library STREQUAL stamp_library)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(imported ${library} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${library} TYPE)
    if(type STREQUAL "OBJECT_LIBRARY")
      list(APPEND inputs "$<TARGET_OBJECTS:${library}>")
    elseif(type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
      list(APPEND inputs "$<TARGET_FILE:${library}>")
    endif()
    get_target_property(next ${library} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND pending ${next})
    endif()
  endwhile()
  get_target_property(link_depends ${target} LINK_DEPENDS)
  if(link_depends)
    list(FILTER link_depends EXCLUDE REGEX "TARGET_OBJECTS:${stamp_library}>")
    list(APPEND inputs ${link_depends})
  endif()
  set_property(TARGET ${stamp_library} PROPERTY EDGEFORM_STAMP_INPUTS "${inputs}")
endfunction()
