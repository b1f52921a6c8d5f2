# Fails when a source outside src/platform includes an SDL header, or when any source names a
# header by a path with a ".." in it. The layers' libraries make a wrong include of a game
# header fail to build, but only as long as the path goes through the including layer's own
# include folders: "../shell/x.h", or "world/../shell/x.h" through world's folder, reaches any
# folder. SDL's headers sit in the system's include path, where every layer could reach them,
# so this check keeps SDL inside the platform layer.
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
    if(line MATCHES "[<\"]([^>\"]*)[>\"]" AND CMAKE_MATCH_1 MATCHES "(^|[/\\\\])\\.\\.([/\\\\]|$)")
      string(APPEND faults "src/${source}: ${line} (name the header by its folder, without '..')\n")
    endif()
  endforeach()
endforeach()
if(faults)
  # The lines as they are, unwrapped, then the failure.
  message(NOTICE "${faults}")
  message(FATAL_ERROR "includes refused")
endif()
