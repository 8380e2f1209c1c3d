# Stages data/res from the sources in assets/ (plus whatever the generators
# make) and packs it into data/res.qv beside the executable. Only what changed
# is copied; the archive is rebuilt when anything in the staged tree changes.
set(LT_STAGE ${CMAKE_BINARY_DIR}/stage/res)

# What a tool makes is keyed to the tool's bytes, not to the time it was
# linked: a relink that changes nothing (a touched header the tool compiles)
# makes nothing again. <out> names a copy of <tool> that changes only when
# the tool does; a step that runs the tool depends on that copy.
function(lt_tool_key out tool)
  set(key ${CMAKE_BINARY_DIR}/tool-keys/${tool})
  add_custom_command(OUTPUT ${key}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${tool}> ${key}
    DEPENDS ${tool} VERBATIM)
  set(${out} ${key} PARENT_SCOPE)
endfunction()
set(LT_ARCHIVE ${CMAKE_BINARY_DIR}/data/res.qv)

file(GLOB_RECURSE LT_ASSET_TEXTS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/assets/res
  ${CMAKE_SOURCE_DIR}/assets/res/*)
set(LT_STAGED)
foreach(rel ${LT_ASSET_TEXTS})
  add_custom_command(OUTPUT ${LT_STAGE}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/res/${rel} ${LT_STAGE}/${rel}
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/res/${rel} VERBATIM)
  list(APPEND LT_STAGED ${LT_STAGE}/${rel})
endforeach()

# The marker file data/res/mirel.mrl holds the value core.h names.
add_executable(mkmarker tools/mkmarker.cpp)
target_include_directories(mkmarker PRIVATE ${CMAKE_SOURCE_DIR}/src)
lt_tool_key(LT_MKMARKER_KEY mkmarker)
add_custom_command(OUTPUT ${LT_STAGE}/mirel.mrl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LT_STAGE}
  COMMAND mkmarker ${LT_STAGE}/mirel.mrl
  DEPENDS ${LT_MKMARKER_KEY} VERBATIM)
list(APPEND LT_STAGED ${LT_STAGE}/mirel.mrl)

# Pictures, drawn by our generator from assets/ (texts, story, credits, tracks).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(assetgen tools/assetgen/main.cpp tools/assetgen/canvas.cpp tools/assetgen/pictures.cpp
  tools/assetgen/picture_kit.cpp tools/assetgen/game_pictures.cpp tools/assetgen/menu_pictures.cpp
  tools/assetgen/contact.cpp tools/assetgen/settings_art.cpp tools/assetgen/practice_art.cpp)
target_link_libraries(assetgen PRIVATE PkgConfig::CAIRO JPEG::JPEG)
target_include_directories(assetgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
set(LT_PICTURES_STAMP ${CMAKE_BINARY_DIR}/stage/pictures.stamp)
lt_tool_key(LT_ASSETGEN_KEY assetgen)
add_custom_command(OUTPUT ${LT_PICTURES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LT_STAGE}
  COMMAND assetgen pictures ${LT_STAGE} ${CMAKE_SOURCE_DIR}/assets
  COMMAND ${CMAKE_COMMAND} -E touch ${LT_PICTURES_STAMP}
  DEPENDS ${LT_ASSETGEN_KEY} ${CMAKE_SOURCE_DIR}/assets/texts.txt ${CMAKE_SOURCE_DIR}/assets/story.txt
          ${CMAKE_SOURCE_DIR}/assets/credits.txt ${CMAKE_SOURCE_DIR}/assets/tracks.txt VERBATIM)
list(APPEND LT_STAGED ${LT_PICTURES_STAMP})
# Music and effects: our note language through a General MIDI sound font, and
# our own synthesis, all encoded to Ogg Vorbis.
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(VORBISENC_TOOL REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
set(LT_SOUNDFONT /usr/share/sounds/sf2/FluidR3_GM.sf2 CACHE FILEPATH "General MIDI sound font for the music (FluidR3, MIT)")
add_library(lt_oggenc STATIC tools/soundgen/audio.cpp)
target_include_directories(lt_oggenc PUBLIC tools/soundgen)
target_link_libraries(lt_oggenc PUBLIC PkgConfig::VORBISENC_TOOL)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
# The game's sound table and its volume curve (core/volume.h, not all of
# core.h) are compiled in, so every file is levelled for the volume the game
# plays it at.
add_library(lt_soundgen STATIC tools/soundgen/music.cpp tools/soundgen/render.cpp tools/soundgen/effects.cpp
  tools/soundgen/loudness.cpp src/core/volume.cpp)
target_include_directories(lt_soundgen PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lt_soundgen PUBLIC lt_oggenc PkgConfig::FLUIDSYNTH PkgConfig::EBUR128 PkgConfig::VORBIS)
add_executable(soundgen tools/soundgen/main.cpp)
target_link_libraries(soundgen PRIVATE lt_soundgen)
file(GLOB LT_MUSIC_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/music/*.txt)
set(LT_SOUNDS_STAMP ${CMAKE_BINARY_DIR}/stage/sounds.stamp)
lt_tool_key(LT_SOUNDGEN_KEY soundgen)
add_custom_command(OUTPUT ${LT_SOUNDS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LT_STAGE}
  COMMAND soundgen ${LT_STAGE} ${CMAKE_SOURCE_DIR}/assets/music ${LT_SOUNDFONT}
  COMMAND ${CMAKE_COMMAND} -E touch ${LT_SOUNDS_STAMP}
  DEPENDS ${LT_SOUNDGEN_KEY} ${LT_MUSIC_SOURCES} ${LT_SOUNDFONT} VERBATIM)
list(APPEND LT_STAGED ${LT_SOUNDS_STAMP})

add_custom_target(contact-sheet
  COMMAND assetgen --contact-sheet ${CMAKE_BINARY_DIR}/contact-sheet.png ${LT_STAGE}
  DEPENDS ${LT_PICTURES_STAMP} VERBATIM)

lt_tool_key(LT_QVPACK_KEY qvpack)
add_custom_command(OUTPUT ${LT_ARCHIVE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/data
  COMMAND qvpack pack ${LT_STAGE} ${LT_ARCHIVE}
  DEPENDS ${LT_QVPACK_KEY} ${LT_STAGED} VERBATIM)
add_custom_target(assets ALL DEPENDS ${LT_ARCHIVE})
