# The web build, included by CMakeLists.txt when cmake/web-toolchain.cmake
# drives it: the same layers as the desktop, compiled to WebAssembly, linked
# twice from the same objects:
#   site/  the page (index.html, lun-tavo.js, lun-tavo.wasm, lun-tavo.data):
#          the browser mode of the platform layer, the scenes' own loops kept
#          by ASYNCIFY, the data archive preloaded, the save folder in IndexedDB;
#   node/  lun-tavo.js, the same program for node, taking the headless options
#          and reading and writing real files.
# The asset tools run on the host, so the archive comes from the native build
# (LT_WEB_DATA): byte for byte the desktop's data/res.qv.
if(NOT LT_WEB_SYSROOT OR NOT EXISTS ${LT_WEB_SYSROOT}/lib/libSDL2.a)
  message(FATAL_ERROR "LT_WEB_SYSROOT must name the libraries scripts/web-setup.sh built")
endif()
if(NOT LT_WEB_DATA OR NOT EXISTS ${LT_WEB_DATA})
  message(FATAL_ERROR "LT_WEB_DATA must name the native build's data/res.qv")
endif()
get_filename_component(LT_WEB_DATA ${LT_WEB_DATA} ABSOLUTE)
set(LT_WEB_SITE ${CMAKE_BINARY_DIR}/../site CACHE PATH "where the page is written")
set(LT_WEB_NODE ${CMAKE_BINARY_DIR}/../node CACHE PATH "where the node program is written")

# emscripten's linker runs node scripts that need Debian's node modules.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
add_compile_options(-O2)

# The desktop's window, its encoder and its copies of the program need X11
# and processes; the browser has its own window instead (media_web_*.cpp).
set(LT_LAYER_SKIP "/src/media/(media_window|copies|video)\\.cpp$")
set(LT_LAYER_NO_LINK_CHECKS ON)
include(cmake/layers.cmake)
lt_layers(${LT_LAYERS})

set(LT_WEB_LIBS ${LT_WEB_SYSROOT}/lib/libSDL2.a ${LT_WEB_SYSROOT}/lib/libvorbisfile.a
    ${LT_WEB_SYSROOT}/lib/libvorbis.a ${LT_WEB_SYSROOT}/lib/libogg.a ${LT_WEB_SYSROOT}/lib/libpng16.a
    ${LT_WEB_SYSROOT}/lib/libjpeg.a ${LT_WEB_SYSROOT}/lib/libz.a)
target_include_directories(lt_media PRIVATE ${LT_WEB_SYSROOT}/include ${LT_WEB_SYSROOT}/include/SDL2)
target_link_libraries(lt_media PRIVATE ${LT_WEB_LIBS})

# The JSON library is headers only: the host's copy, seen alone.
find_path(LT_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/json-include)
file(CREATE_LINK ${LT_JSON_DIR}/nlohmann ${CMAKE_BINARY_DIR}/json-include/nlohmann SYMBOLIC)
target_include_directories(lt_records SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/json-include)

set(LT_WEB_PAGE ${CMAKE_SOURCE_DIR}/src/media/web)
# SDL's audio and its callbacks use two of the runtime's functions that a link
# keeps only when asked (a file: the build tools would double the dollars).
file(WRITE ${CMAKE_BINARY_DIR}/library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set(LT_WEB_COMMON -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sEXIT_RUNTIME=1 -sTOTAL_STACK=1048576)

# The page's program. main waits for the page (the save folder is read back
# from IndexedDB first), which starts it with callMain.
add_executable(lun-tavo src/app/main.cpp)
target_link_libraries(lun-tavo PRIVATE lt_app)
target_compile_definitions(lun-tavo PRIVATE LT_VERSION="${PROJECT_VERSION}")
set_target_properties(lun-tavo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LT_WEB_SITE})
target_link_options(lun-tavo PRIVATE ${LT_WEB_COMMON} -sENVIRONMENT=web -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=FS,callMain,ccall -lidbfs.js
  "SHELL:--pre-js ${LT_WEB_PAGE}/pre.js" "SHELL:--preload-file ${LT_WEB_DATA}@/data/res.qv")
set_property(TARGET lun-tavo APPEND PROPERTY LINK_DEPENDS ${LT_WEB_PAGE}/pre.js ${LT_WEB_DATA})
add_custom_command(OUTPUT ${LT_WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${LT_WEB_PAGE}/index.html ${LT_WEB_SITE}/index.html
  DEPENDS ${LT_WEB_PAGE}/index.html VERBATIM)
add_custom_target(lun-tavo-page DEPENDS ${LT_WEB_SITE}/index.html)

# The node program: the headless options, real files (NODERAWFS), compiled
# at once (node's fetch cannot read the .wasm file by its path).
add_executable(lun-tavo-node src/app/main.cpp)
target_link_libraries(lun-tavo-node PRIVATE lt_app)
target_compile_definitions(lun-tavo-node PRIVATE LT_VERSION="${PROJECT_VERSION}")
set_target_properties(lun-tavo-node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LT_WEB_NODE} OUTPUT_NAME lun-tavo)
target_link_options(lun-tavo-node PRIVATE ${LT_WEB_COMMON} -sENVIRONMENT=node -sNODERAWFS=1
  -sWASM_ASYNC_COMPILATION=0)

add_custom_target(web ALL DEPENDS lun-tavo lun-tavo-page lun-tavo-node)
