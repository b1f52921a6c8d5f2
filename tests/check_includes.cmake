# Fails when a source outside src/platform includes an SDL header, or when any source reaches
# another folder by a relative path. The layers' libraries make a wrong include of a game
# header fail to build; SDL's headers sit in the system's include path, where every layer
# could reach them, so this check keeps SDL inside the platform layer.
#   cmake -DSOURCE_DIR=<the project> -P check_includes.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}/src
  ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.inc)
set(faults "")
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/src/${source} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "[<\"]SDL" AND NOT source MATCHES "^platform/")
      string(APPEND faults "src/${source}: ${line} (only src/platform sees SDL)\n")
    endif()
    if(line MATCHES "\"\\.\\./")
      string(APPEND faults "src/${source}: ${line} (name the folder, not a relative path)\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
