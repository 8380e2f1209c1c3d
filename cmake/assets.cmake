# Stages data/res from the sources in assets/ (plus whatever the generators
# make) and packs it into data/res.qv beside the executable. Only what changed
# is copied; the archive is rebuilt when anything in the staged tree changes.
set(LT_STAGE ${CMAKE_BINARY_DIR}/stage/res)
set(LT_ARCHIVE ${CMAKE_BINARY_DIR}/data/res.qv)
# The value the marker file data/res/mirel.mrl holds (little-endian).
set(LT_MARKER_VALUE 0x4C54564D)

file(GLOB_RECURSE LT_ASSET_TEXTS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets/res
  ${CMAKE_SOURCE_DIR}/assets/res/*)
set(LT_STAGED)
foreach(rel ${LT_ASSET_TEXTS})
  add_custom_command(OUTPUT ${LT_STAGE}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/res/${rel} ${LT_STAGE}/${rel}
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/res/${rel} VERBATIM)
  list(APPEND LT_STAGED ${LT_STAGE}/${rel})
endforeach()

add_executable(mkmarker tools/mkmarker.cpp)
add_custom_command(OUTPUT ${LT_STAGE}/mirel.mrl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LT_STAGE}
  COMMAND mkmarker ${LT_MARKER_VALUE} ${LT_STAGE}/mirel.mrl
  DEPENDS mkmarker VERBATIM)
list(APPEND LT_STAGED ${LT_STAGE}/mirel.mrl)

add_custom_command(OUTPUT ${LT_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND qvpack pack ${LT_STAGE} ${LT_ARCHIVE}
  DEPENDS qvpack ${LT_STAGED} VERBATIM)
add_custom_target(assets ALL DEPENDS ${LT_ARCHIVE})
target_compile_definitions(lt_game PRIVATE LT_MARKER_VALUE=${LT_MARKER_VALUE})
