# Runs check_includes.cmake over the sources in fixtures/includes, each of whose include lines
# ends with "// allowed" or "// refused", and fails unless the check refuses exactly the refused
# ones, naming each with its file.
#   cmake -DTESTS_DIR=<tests> -P check_includes_test.cmake
set(tree ${TESTS_DIR}/fixtures/includes)
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${TESTS_DIR}/check_includes.cmake
  RESULT_VARIABLE result ERROR_VARIABLE report OUTPUT_QUIET)
if(result EQUAL 0)
  message(FATAL_ERROR "the include check passed the fixtures, which hold refused includes")
endif()
set(faults "")
file(GLOB_RECURSE sources RELATIVE ${tree}/src ${tree}/src/*)
foreach(source IN LISTS sources)
  file(STRINGS ${tree}/src/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    string(FIND "${report}" "src/${source}: ${line} (" at)
    if(line MATCHES "// refused$" AND at EQUAL -1)
      string(APPEND faults "not refused: src/${source}: ${line}\n")
    elseif(line MATCHES "// allowed$" AND NOT at EQUAL -1)
      string(APPEND faults "refused: src/${source}: ${line}\n")
    elseif(NOT line MATCHES "// (allowed|refused)$")
      string(APPEND faults "no verdict: src/${source}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(NOTICE "${faults}the check said:\n${report}")
  message(FATAL_ERROR "the include check refused the wrong includes")
endif()
