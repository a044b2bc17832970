# The about box's build stamp (editor/BuildStamp.h), taken when a program is linked.
#
# edgeform_add_build_stamp(<target>) gives the module or executable <target> the stamp's
# definitions in a source written just before each link of <target> and compiled by that
# link itself. So whatever relinks <target> (its own objects, a library it links, its
# LINK_DEPENDS) also restamps it, and a build with nothing to do writes nothing and links
# nothing. Both the link and the stamp live in <target>'s own link step, which works the
# same with every generator (a stamp built apart would need <target>'s objects before its
# link, an order the Makefile generators cannot express between two targets). The date
# and time are UTC; a SOURCE_DATE_EPOCH in the build's environment (else in the
# configure's) fixes them, so that a reproducible build gives the same bytes. Every
# program that shows the about box needs one call; without it the link misses
# edgeform::buildDate.

include_guard(GLOBAL)

function(edgeform_add_build_stamp target)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}BuildStamp.cpp)
  get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR} DIRECTORY)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/WriteBuildStamp.cmake)
  set(template ${root}/editor/BuildStamp.cpp.in)
  add_custom_command(TARGET ${target} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${template} -DOUTPUT=${source}
            "-DCONFIGURED_EPOCH=$ENV{SOURCE_DATE_EPOCH}" -P ${script}
    COMMENT "Stamping ${target} with the build's date and time"
    VERBATIM)
  # The compiler driver that links compiles the stamp too: a C++ source among the link's
  # inputs, ahead of the libraries that call it. Position-independent, as a module's code
  # must be (Windows code always is).
  set(stamp_options "SHELL:-I \"${root}\"")
  if(NOT WIN32)
    list(APPEND stamp_options -fPIC)
  endif()
  target_link_options(${target} PRIVATE ${stamp_options} "SHELL:-x c++ \"${source}\" -x none")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script} ${template})
endfunction()
