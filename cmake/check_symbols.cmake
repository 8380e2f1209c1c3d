# Run by the build for each layer (cmake/layers.cmake): the symbols LIB's
# objects need must not be defined by REFUSED, the libraries of the layers
# below that LAYER may not use. A link cannot tell, since those layers are
# linked in anyway by the layers LAYER does use. Writes STAMP when it holds.
function(defined_symbols out lib)
  # Strong definitions only: an inline function or template both sides
  # compile is weak and belongs to no layer.
  execute_process(COMMAND ${NM} --defined-only --extern-only --format=posix ${lib}
                  OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} ${lib}: ${err}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ \n:]+ [TDBR] " lines "${text}")
  set(names "")
  foreach(line ${lines})
    string(REGEX REPLACE "^\n?([^ ]+) .*" "\\1" name "${line}")
    list(APPEND names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${NM} --undefined-only --format=posix ${LIB}
                OUTPUT_VARIABLE needed RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${LIB}: ${err}")
endif()
set(bad "")
foreach(lib ${REFUSED})
  defined_symbols(names ${lib})
  get_filename_component(layer ${lib} NAME_WE)
  string(REGEX REPLACE "^liblt_" "" layer "${layer}")
  foreach(name ${names})
    string(FIND "${needed}" "\n${name} U" at)
    if(at EQUAL -1)
      string(FIND "${needed}" "${name} U" at)
      if(NOT at EQUAL 0)
        continue()
      endif()
    endif()
    list(APPEND bad "${LAYER} uses ${name} (${LAYER} may not use ${layer})")
  endforeach()
endforeach()
if(bad)
  list(REMOVE_DUPLICATES bad)
  string(REPLACE ";" "\n" bad "${bad}")
  file(REMOVE ${STAMP})
  message(FATAL_ERROR "layering broken:\n${bad}")
endif()
file(TOUCH ${STAMP})
