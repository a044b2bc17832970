# Strict warnings for the project's own targets (never for third-party code).
function(edgeform_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
