# Every C++ file of the project laid out as .clang-format says: names each
# file clang-format would change. Hand-laid tables sit between
# `// clang-format off` and `// clang-format on`.
file(GLOB_RECURSE files RELATIVE ${ROOT}
     ${ROOT}/src/*.cpp ${ROOT}/src/*.h ${ROOT}/tools/*.cpp ${ROOT}/tools/*.h ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h
     ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h)
include(${CMAKE_CURRENT_LIST_DIR}/check_report.cmake)
list(FILTER files EXCLUDE REGEX "^tests/layering_fixture")
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format is not installed (scripts/setup.sh installs it)")
endif()
set(bad "")
foreach(f ${files})
  execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${f} WORKING_DIRECTORY ${ROOT}
                  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    list(APPEND bad ${f})
  endif()
endforeach()
list(LENGTH files n)
lt_check_report("not laid out as .clang-format says (run clang-format -i on them)"
                "${n} files laid out as .clang-format says" ${bad})
