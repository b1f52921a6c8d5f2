# Finishes the page after each build of the game
# (cmake -DSOURCE=... -DWEB_DATA=... -DSITE=... -P stamp.cmake): puts the page's own files and
# the icons (slimmed with the data, in WEB_DATA) beside the game's, writes the sizes of the game's three files into
# page.js for its progress bar, and writes the service worker with the list of the page's files
# and a version that changes when any of them does.
set(game_files pokotan.js pokotan.wasm pokotan.data)

file(COPY_FILE ${SOURCE}/web/index.html ${SITE}/index.html ONLY_IF_DIFFERENT)
file(COPY_FILE ${SOURCE}/web/manifest.webmanifest ${SITE}/manifest.webmanifest ONLY_IF_DIFFERENT)
file(COPY_FILE ${WEB_DATA}/icon.png ${SITE}/icon.png ONLY_IF_DIFFERENT)
foreach(size 192 512)
  file(COPY_FILE ${WEB_DATA}/icons/pokotan-${size}.png ${SITE}/icon-${size}.png
    ONLY_IF_DIFFERENT)
endforeach()

set(sizes "")
foreach(name IN LISTS game_files)
  file(SIZE ${SITE}/${name} size)
  list(APPEND sizes "\"${name}\": ${size}")
endforeach()
list(JOIN sizes ", " sizes)
file(READ ${SOURCE}/web/page.js page)
string(REGEX REPLACE "\\{\"pokotan[^}]*\\}" "{${sizes}}" page "${page}")
file(CONFIGURE OUTPUT ${SITE}/page.js CONTENT "${page}" @ONLY)

# What the page needs to play offline (the larger icons are the installed app's, which the
# browser keeps itself).
set(cached index.html page.js manifest.webmanifest icon.png ${game_files})
set(hashes "")
set(listed "'./'")
foreach(name IN LISTS cached)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes ${hash})
  string(APPEND listed ", '${name}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE}/web/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "/*@FILES@*/[]" "[${listed}]" worker "${worker}")
file(CONFIGURE OUTPUT ${SITE}/sw.js CONTENT "${worker}" @ONLY)
message(STATUS "web: page version ${version}")
