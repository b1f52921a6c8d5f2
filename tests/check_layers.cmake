# Asks the compiler, with each layer's own include folders as its library is built with them,
# which layers' headers a source of that layer can include, and fails unless that is exactly the
# layers the table in tests/CMakeLists.txt says it stands on: an include of any other layer's
# header, a higher one or a sibling, must not compile.
#   cmake -DCOMPILER=<c++> -DSOURCE_DIR=<the project> -DWORK=<a scratch folder>
#         -DLAYERS=<a,b,...> -DSEES_<a>=<layers, ',' between> -DINCLUDES_<a>=<folders, '|' between>
#         ... -P check_layers.cmake
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "," ";" LAYERS "${LAYERS}")
# One header of each layer stands for it: whether it is found is whether the layer is seen.
set(probe "")
foreach(layer IN LISTS LAYERS)
  file(GLOB headers RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/${layer}/*.h)
  list(SORT headers)
  list(GET headers 0 header)
  string(APPEND probe "#if __has_include(\"${header}\")\nseen ${layer}\n#endif\n")
endforeach()
file(WRITE ${WORK}/probe.cpp "${probe}")

set(faults "")
foreach(layer IN LISTS LAYERS)
  string(REPLACE "|" ";" folders "${INCLUDES_${layer}}")
  list(TRANSFORM folders PREPEND "-I")
  execute_process(COMMAND ${COMPILER} -std=c++20 -E -P -x c++ ${folders} ${WORK}/probe.cpp
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    string(APPEND faults "${layer}: the compiler failed: ${errors}\n")
    continue()
  endif()
  string(REGEX MATCHALL "seen [a-z]+" seen "${output}")
  list(TRANSFORM seen REPLACE "^seen " "")
  string(REPLACE "," ";" expected "${SEES_${layer}}")
  list(SORT seen)
  list(SORT expected)
  if(NOT seen STREQUAL expected)
    string(REPLACE ";" " " seen "${seen}")
    string(REPLACE ";" " " expected "${expected}")
    string(APPEND faults "${layer} sees: ${seen}\n  it must see: ${expected}\n")
  endif()
endforeach()
if(faults)
  message(NOTICE "${faults}")
  message(FATAL_ERROR "a layer sees other layers than those it stands on")
endif()
