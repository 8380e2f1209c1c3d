# The source folders are layers. This table is the one place the allowed
# edges are written: the build below, tests/check_layering.cmake (which also
# holds HACKING.md's table to it) and the layering fixtures read it.
# A layer uses only the layers listed for it, top to bottom.
set(LT_LAYERS app menus game engine stage records core media archive)
set(LT_USES_app     menus game engine stage records core media archive)
set(LT_USES_menus   game engine stage records core media)
set(LT_USES_game    stage engine records core media)
set(LT_USES_engine  records core media)
set(LT_USES_stage   records core media)
set(LT_USES_records core media)
set(LT_USES_core    media)
set(LT_USES_media   archive)
set(LT_USES_archive "")
# Headers besides <folder>/<folder>.h that face the layers above: core's two
# tables and the effects' numbers, apart so that a table edit rebuilds only
# the files that use it.
set(LT_EXTRA_FACES core/pictures.h core/sounds.h core/effects.h)
if(CMAKE_SCRIPT_MODE_FILE)
  return()  # a script (the layering test) reads the table only
endif()

# Three things hold a layer to the table:
# - its include path holds only itself and the layers it uses, so an upward
#   #include "..." or #include <...> does not compile: layer X sees
#   build/layers/X/X -> src/X, never src/ as a whole; a layer shows to its
#   users only the layers all of its users may use (media keeps archive);
# - lt_link_X links every object of lt_X (whole archive) against the layers
#   it links and nothing else, so an upward call does not link, even from a
#   file no test happens to pull in;
# - lt_symbols_X reads the symbols lt_X needs and refuses any defined by a
#   layer below that X may not use (the link itself cannot: media brings
#   archive into every link above it).
# lt_layer_checks(<target>) makes a target wait for all of them, so the
# game's own build runs them.
set(LT_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)
file(CONFIGURE OUTPUT ${LT_LAYER_DIR}/link_check_main.cpp
  CONTENT "// Generated: the entry point the per-layer link checks need.\nint main() { return 0; }\n")

# Makes src/<name> visible to <target> and to whatever links it, as <name>/...
function(lt_layer_includes target name)
  file(MAKE_DIRECTORY ${LT_LAYER_DIR}/${name})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${LT_LAYER_DIR}/${name}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${LT_LAYER_DIR}/${name})
endfunction()

# True in <out> when every layer that may use <name> may also use <used>.
function(lt_users_may_use out name used)
  set(result TRUE)
  foreach(user ${LT_LAYERS})
    if(name IN_LIST LT_USES_${user} AND NOT used IN_LIST LT_USES_${user})
      set(result FALSE)
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links all of lt_<name> with only what lt_<name> itself links, then reads
# its symbols against the layers below it may not use.
function(lt_layer_link_check name built)
  add_executable(lt_link_${name} ${LT_LAYER_DIR}/link_check_main.cpp)
  target_link_libraries(lt_link_${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,lt_${name}>")
  set(refused "")
  list(FIND LT_LAYERS ${name} at)
  list(SUBLIST LT_LAYERS ${at} -1 below)
  foreach(layer ${below})
    if(NOT layer STREQUAL name AND NOT layer IN_LIST LT_USES_${name} AND layer IN_LIST built)
      list(APPEND refused $<TARGET_FILE:lt_${layer}>)
    endif()
  endforeach()
  set(stamp ${LT_LAYER_DIR}/${name}.symbols)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLAYER=${name} -DLIB=$<TARGET_FILE:lt_${name}>
            "-DREFUSED=${refused}" -DSTAMP=${stamp} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_symbols.cmake
    DEPENDS lt_link_${name} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_symbols.cmake VERBATIM)
  add_custom_target(lt_symbols_${name} DEPENDS ${stamp})
  set_property(GLOBAL APPEND PROPERTY LT_LAYER_CHECKS lt_symbols_${name})
endfunction()

# One layer: every .cpp of src/<name> but main.cpp, linked to the layers the
# table gives it among those built (a fixture builds a few).
function(lt_layer name built)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  if(LT_LAYER_SKIP)  # files of one build only (the browser's, the desktop's)
    list(FILTER sources EXCLUDE REGEX "${LT_LAYER_SKIP}")
  endif()
  add_library(lt_${name} STATIC ${sources})
  lt_layer_includes(lt_${name} ${name})
  foreach(used ${LT_USES_${name}})
    if(used IN_LIST built)
      lt_users_may_use(shown ${name} ${used})
      if(shown)
        target_link_libraries(lt_${name} PUBLIC lt_${used})
      else()
        target_link_libraries(lt_${name} PRIVATE lt_${used})
      endif()
    endif()
  endforeach()
  if(NOT LT_LAYER_NO_LINK_CHECKS)  # the web build: the native build checks the same sources
    lt_layer_link_check(${name} "${built}")
  endif()
endfunction()

# The layers given (all of LT_LAYERS for the game), lowest first.
function(lt_layers)
  set(built ${ARGN})
  list(REVERSE built)
  foreach(name ${built})
    lt_layer(${name} "${ARGN}")
  endforeach()
endfunction()

# <target> builds only after every layer check has passed.
function(lt_layer_checks target)
  get_property(checks GLOBAL PROPERTY LT_LAYER_CHECKS)
  add_dependencies(${target} ${checks})
endfunction()
