# edgeform_add_build_stamp on a probe program (cmake -P): the stamp is taken when the
# program is linked, not when the build is configured; a change in a library it links
# restamps it; a build with nothing changed neither restamps nor links. The stamp's time
# is set through SOURCE_DATE_EPOCH of each build, never of the configure.

file(REMOVE_RECURSE "${PROBE_BUILD}")
set(part "${PROBE_BUILD}/part/Part.cpp")
file(WRITE "${part}" "int probePart() { return 1; }\n")

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# Builds with SOURCE_DATE_EPOCH = epoch; `built` is the build's output.
function(build epoch)
  run_or_fail("the build" ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
              ${CMAKE_COMMAND} --build "${PROBE_BUILD}/tree")
  set(built "${output}" PARENT_SCOPE)
endfunction()

function(expect_stamp expected)
  run_or_fail("the probe" "${PROBE_BUILD}/tree/probe")
  string(STRIP "${output}" output)
  if(NOT output STREQUAL expected)
    message(FATAL_ERROR "the probe says \"${output}\", expected \"${expected}\"")
  endif()
endfunction()

run_or_fail("the configure" ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
            ${CMAKE_COMMAND} -S "${PROBE_SOURCE}" -B "${PROBE_BUILD}/tree" -G "${GENERATOR}"
            -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DEDGEFORM_ROOT=${EDGEFORM_ROOT} -DPROBE_PART=${part})

build(1700000000)
expect_stamp("Built on Nov 14 2023 at 22:13:20 (1)")

# Nothing changed: nothing is stamped or linked, whatever the clock says.
build(1710000000)
if(built MATCHES "Stamping|Linking")
  message(FATAL_ERROR "a build with nothing changed did work:\n${built}")
endif()
expect_stamp("Built on Nov 14 2023 at 22:13:20 (1)")

# A library the program links changed: relinked, and restamped with it. The day has one
# digit, without a leading zero.
file(WRITE "${part}" "int probePart() { return 2; }\n")
build(1710000000)
expect_stamp("Built on Mar 9 2024 at 16:00:00 (2)")
