# The source folders are layers (HACKING.md lists them). Each one builds as its
# own static library, and two things hold a layer to the folders below it:
# - its include path holds only itself and the layers it links, so an upward
#   #include "..." or #include <...> does not compile: layer X sees
#   build/layers/X/X -> src/X, never src/ as a whole;
# - lt_link_X links every object of lt_X (whole archive) against the layers
#   below it and nothing else, so an upward call does not link, even from a
#   file no test happens to pull in.
set(LT_LAYER_DIR ${CMAKE_BINARY_DIR}/layers)
file(CONFIGURE OUTPUT ${LT_LAYER_DIR}/link_check_main.cpp
  CONTENT "// Generated: the entry point the per-layer link checks need.\nint main() { return 0; }\n")

# Makes src/<name> visible to <target> and to whatever links it, as <name>/...
function(lt_layer_includes target name)
  file(MAKE_DIRECTORY ${LT_LAYER_DIR}/${name})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${LT_LAYER_DIR}/${name}/${name} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${LT_LAYER_DIR}/${name})
endfunction()

# Links all of lt_<name> with only what lt_<name> itself links.
function(lt_layer_link_check name)
  add_executable(lt_link_${name} ${LT_LAYER_DIR}/link_check_main.cpp)
  target_link_libraries(lt_link_${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,lt_${name}>")
endfunction()

# One layer: every .cpp of src/<name> but main.cpp, linked PUBLIC to the
# layers given after the name (the only ones it may use).
function(lt_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  add_library(lt_${name} STATIC ${sources})
  lt_layer_includes(lt_${name} ${name})
  target_link_libraries(lt_${name} PUBLIC ${ARGN})
  lt_layer_link_check(${name})
endfunction()
