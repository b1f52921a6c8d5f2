# Refuses a prefix the game's menu entry cannot carry, before anything is installed. The entry
# names the launcher by its full path: GIO, which GNOME's menus use, refuses an entry whose
# command holds a %, even written %% as the Desktop Entry format asks; and cmake --install takes
# a \ in --prefix for a folder's separator in some of its paths and not in others. Included when
# configuring (CMAKE_INSTALL_PREFIX as configured; CMake itself turns a \ there into a /) and run
# first when installing (the prefix given to cmake --install --prefix).
foreach(character "%" "\\")
  string(FIND "${CMAKE_INSTALL_PREFIX}" "${character}" at)
  if(at GREATER -1)
    message(FATAL_ERROR
      "cannot install into '${CMAKE_INSTALL_PREFIX}': a '${character}' in the path of the "
      "installed game would break its menu entry (GNOME's menus refuse a % in an entry's "
      "command, and cmake --install mistakes a \\ for a folder's separator). Choose a prefix "
      "without % or \\.")
  endif()
endforeach()
