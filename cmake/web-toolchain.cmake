# Cross-compiling the game to WebAssembly with Debian's emscripten, against
# the libraries scripts/web-setup.sh built into LT_WEB_SYSROOT.
#
#   cmake -S . -B build-web/game -DCMAKE_TOOLCHAIN_FILE=cmake/web-toolchain.cmake \
#         -DLT_WEB_SYSROOT=build-web/sysroot -DLT_WEB_DATA=build/data/res.qv
if(NOT LT_EMSCRIPTEN_ROOT)
  find_program(LT_EM_CONFIG em-config REQUIRED)
  execute_process(COMMAND ${LT_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE LT_EMSCRIPTEN_ROOT
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(LT_EMSCRIPTEN_ROOT ${LT_EMSCRIPTEN_ROOT} CACHE PATH "emscripten's own folder")
include(${LT_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Try-compiles (the configure step) run with the same variables.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LT_WEB_SYSROOT LT_EMSCRIPTEN_ROOT)
if(LT_WEB_SYSROOT)
  get_filename_component(LT_WEB_SYSROOT ${LT_WEB_SYSROOT} ABSOLUTE)
  list(APPEND CMAKE_FIND_ROOT_PATH ${LT_WEB_SYSROOT})
  list(APPEND CMAKE_PREFIX_PATH ${LT_WEB_SYSROOT})
endif()
# emscripten's tools are node scripts that need Debian's node modules.
set(ENV{NODE_PATH} "/usr/share/nodejs")
