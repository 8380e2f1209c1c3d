cmake_minimum_required(VERSION 3.25)
# The source folders are layers: a folder includes only itself and the folders
# listed for it below (never upward, no cycles), and from another folder only
# its face header, <folder>/<folder>.h, or a data table it offers on its own
# (core/pictures.h, core/sounds.h). Only src/media sees SDL or a codec.
# Reads both include forms, "..." and <...>. Fails naming every include that
# breaks a rule. The build holds the same line (cmake/layers.cmake): a layer's
# include path and link check hold only the layers below it.
set(allowed_app     menus game engine stage records core media archive)
set(allowed_menus   game engine stage records core media)
set(allowed_game    stage engine records core media)
set(allowed_engine  records core media)
set(allowed_stage   records core media)
set(allowed_records core media)
set(allowed_core    media)
set(allowed_media   archive)
set(allowed_archive "")
set(folders app menus game engine stage records core media archive)
# core's second face: the picture table and its loader, apart so that only the
# files that draw from the table compile it.
set(extra_faces core/pictures.h core/sounds.h)

file(GLOB_RECURSE sources ${SRC}/*.cpp ${SRC}/*.h)
set(bad "")
foreach(f ${sources})
  file(RELATIVE_PATH rel ${SRC} ${f})
  string(REGEX REPLACE "/.*" "" folder "${rel}")
  if(NOT folder IN_LIST folders)
    list(APPEND bad "${rel}: a source folder that has no place in the layers")
    continue()
  endif()
  # Both forms: a folder reached through <...> is as much a use as "...".
  file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*" "\\1" target "${line}")
    string(REGEX MATCH "^[ \t]*#[ \t]*include[ \t]*<" angled "${line}")
    if(NOT target MATCHES "/")
      continue()  # a header beside the file, or a system header
    endif()
    string(REGEX REPLACE "/.*" "" to "${target}")
    if(angled AND NOT to IN_LIST folders)
      continue()  # a system or library header such as <sys/stat.h>
    endif()
    if(to STREQUAL folder)
      continue()
    endif()
    if(to STREQUAL ".." OR to STREQUAL ".")
      list(APPEND bad "${rel}: includes ${target} (a path relative to the file hides which layer it uses)")
    elseif(NOT to IN_LIST allowed_${folder})
      list(APPEND bad "${rel}: includes ${target} (${folder} may not use ${to})")
    elseif(NOT target STREQUAL "${to}/${to}.h" AND NOT target IN_LIST extra_faces)
      list(APPEND bad "${rel}: includes ${target} (only ${to}/${to}.h faces the layers above)")
    endif()
  endforeach()
  if(NOT folder STREQUAL "media")
    file(STRINGS ${f} platform REGEX "#include[ \t]*[<\"](SDL|X11/|png|jpeglib|vorbis/|ogg/|zlib)")
    if(platform)
      list(APPEND bad "${rel}: ${platform} (only src/media sees the platform)")
    endif()
  endif()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "layering broken:\n${bad}")
endif()
message(STATUS "layering holds for every include under ${SRC}")
