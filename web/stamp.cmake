# Finishes the page after each build of the game
# (cmake -DSOURCE=... -DWEB_DATA=... -DSITE=... -P stamp.cmake): puts the page's own files and
# the icons (slimmed with the data, in WEB_DATA) beside the game's, writes the sizes of the game's
# files into page.js for its progress bar, and writes the service worker with the list of the
# page's files and a version that changes when any of them does.
set(game_files pokotan.js pokotan.wasm pokotan.data pokotan-sound.data)
set(language_packs pokotan-ja.data pokotan-en.data)

file(COPY_FILE ${SOURCE}/web/index.html ${SITE}/index.html ONLY_IF_DIFFERENT)
file(COPY_FILE ${SOURCE}/web/manifest.webmanifest ${SITE}/manifest.webmanifest ONLY_IF_DIFFERENT)
file(COPY_FILE ${WEB_DATA}/icon.png ${SITE}/icon.png ONLY_IF_DIFFERENT)
foreach(size 192 512)
  file(COPY_FILE ${WEB_DATA}/icons/pokotan-${size}.png ${SITE}/icon-${size}.png
    ONLY_IF_DIFFERENT)
endforeach()

set(sizes "")
foreach(name IN LISTS game_files language_packs)
  file(SIZE ${SITE}/${name} size)
  list(APPEND sizes "\"${name}\": ${size}")
endforeach()
list(JOIN sizes ", " sizes)
file(READ ${SOURCE}/web/page.js page)
string(REGEX REPLACE "\\{\"pokotan[^}]*\\}" "{${sizes}}" page "${page}")
file(CONFIGURE OUTPUT ${SITE}/page.js CONTENT "${page}" @ONLY)

# What the page needs to play offline, each once (index.html as ./). The language packs are kept
# as the page brings them: the shown language's, and the other only once the game shows it.
set(cached page.js manifest.webmanifest icon.png icon-192.png icon-512.png ${game_files})
file(SHA256 ${SITE}/index.html hashes)
set(listed "'./'")
foreach(name IN LISTS cached)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes ${hash})
  string(APPEND listed ", '${name}'")
endforeach()
foreach(name IN LISTS language_packs)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
file(READ ${SOURCE}/web/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "/*@FILES@*/[]" "[${listed}]" worker "${worker}")
file(CONFIGURE OUTPUT ${SITE}/sw.js CONTENT "${worker}" @ONLY)
message(STATUS "web: page version ${version}")
