# Writes the menu entry when installing: pokotan.desktop.in with its Exec naming the installed
# launcher by its full path, which is known only then. Run by `cmake --install` (see the end of
# CMakeLists.txt), or by hand:
#   cmake -DPOKOTAN_DESKTOP_IN=pokotan.desktop.in -DPOKOTAN_LAUNCHER=/usr/bin/pokotan \
#         -DPOKOTAN_DESKTOP_OUT=pokotan.desktop -P pokotan-desktop.cmake
#
# The path may hold any character a folder name can, so it is written the way a menu reads it
# back: one argument in double quotes, with " ` $ and \ inside it behind a backslash and % as %%
# (a lone % would be taken for a %f-like field code), and then the whole value escaped as a
# key-file string, where a backslash is \\ (and a tab, newline or carriage return \t, \n, \r).
foreach(name POKOTAN_DESKTOP_IN POKOTAN_LAUNCHER POKOTAN_DESKTOP_OUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "pokotan-desktop.cmake needs ${name}")
  endif()
endforeach()

set(argument "${POKOTAN_LAUNCHER}")
# The backslash first, so the backslashes put in front of the others stay single.
foreach(reserved "\\" "\"" "`" "$")
  string(REPLACE "${reserved}" "\\${reserved}" argument "${argument}")
endforeach()
string(REPLACE "%" "%%" argument "${argument}")

set(exec "\"${argument}\"")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\t" "\\t" exec "${exec}")
string(REPLACE "\n" "\\n" exec "${exec}")
string(REPLACE "\r" "\\r" exec "${exec}")

file(READ "${POKOTAN_DESKTOP_IN}" entry)
string(REPLACE "@POKOTAN_EXEC@" "${exec}" entry "${entry}")
message(STATUS "Installing: ${POKOTAN_DESKTOP_OUT}")
file(WRITE "${POKOTAN_DESKTOP_OUT}" "${entry}")
