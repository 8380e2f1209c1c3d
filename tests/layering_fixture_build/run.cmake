# Builds the fixture with FAULT in a scratch folder WORK and checks the result:
# with EXPECT set, the build must fail with output matching it; without, succeed.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${WORK}
                  -DLT_ROOT=${LT_ROOT} -DFAULT=${FAULT} -DCMAKE_CXX_COMPILER=${CXX}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fixture does not configure:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target game
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT EXPECT)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the fixture without a fault does not build:\n${out}")
  endif()
elseif(rc EQUAL 0)
  message(FATAL_ERROR "FAULT=${FAULT} built; the layers do not hold:\n${out}")
elseif(NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "FAULT=${FAULT} failed, but not with '${EXPECT}':\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
