# The end of a check script: fails under `heading` with each finding (the
# arguments after `done`) on a line of its own, or says `done`.
function(lt_check_report heading done)
  if(ARGN)
    string(REPLACE ";" "\n  " found "${ARGN}")
    message(FATAL_ERROR "${heading}:\n  ${found}")
  endif()
  message(STATUS "${done}")
endfunction()
