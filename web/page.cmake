# The game as a web page (configured with emcmake; scripts/web does it all): pokotan.js,
# pokotan.wasm and the packed pictures, sounds and maps (pokotan.data, the pictures with words
# in pokotan-ja.data and pokotan-en.data, the sounds in pokotan-sound.data: web/pack_data.py), beside the page's own files
# (index.html, page.js, the service worker sw.js, the manifest and icons) in POKOTAN_WEB_SITE. One thread, no sleeping: the browser's refreshes drive the frames.
set(POKOTAN_WEB_SITE ${CMAKE_CURRENT_BINARY_DIR}/site CACHE PATH "Where the page is written")

# The data as the page packs it, and its icons: the same files, made lighter where nothing is
# lost to the eye or the ear (web/slim_data.py).
set(web_data ${CMAKE_CURRENT_BINARY_DIR}/web-data)
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/*)
add_custom_command(OUTPUT ${web_data}/slimmed
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/slim_data.py ${CMAKE_CURRENT_SOURCE_DIR}/data
    ${web_data}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_data}/slimmed
  DEPENDS ${data_files} ${CMAKE_CURRENT_SOURCE_DIR}/web/slim_data.py
  COMMENT "Slimming the data for the page")
set(web_packs ${POKOTAN_WEB_SITE}/pokotan.data ${POKOTAN_WEB_SITE}/pokotan-ja.data
  ${POKOTAN_WEB_SITE}/pokotan-en.data ${POKOTAN_WEB_SITE}/pokotan-sound.data)
add_custom_command(OUTPUT ${web_packs}
  COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/web/pack_data.py ${web_data} ${POKOTAN_WEB_SITE}
  DEPENDS ${web_data}/slimmed ${CMAKE_CURRENT_SOURCE_DIR}/web/pack_data.py
  COMMENT "Packing the data for the page")
add_custom_target(pokotan_web_data DEPENDS ${web_packs})

add_executable(pokotan src/shell/web_main.cpp)
target_link_libraries(pokotan PRIVATE pokotan_core pokotan_warnings)
add_dependencies(pokotan pokotan_web_data)
set_target_properties(pokotan PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${POKOTAN_WEB_SITE})
target_link_options(pokotan PRIVATE
  -sUSE_SDL=0
  # What SDL's sound in the browser calls; the names start with a dollar, so they are kept in a
  # file that neither make nor a shell reads.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library_funcs.json
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_pokotan_frame,_pokotan_hold_at,_pokotan_state,_pokotan_timings,_pokotan_storage_failed,_pokotan_touch,_pokotan_files_arrived,_pokotan_tap_button,_pokotan_merge_records,_pokotan_sound,_pokotan_set_sound,_pokotan_replays,_pokotan_watch_replay,_pokotan_replay_speed,_pokotan_watching
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS
  -sFORCE_FILESYSTEM=1
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js")
set_property(TARGET pokotan APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js)
set(page_sources index.html page.js sw.js manifest.webmanifest stamp.cmake)
list(TRANSFORM page_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/web/)
# The page's own files, stamped with the game's after every build (they may change alone).
add_custom_target(pokotan_page ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR} -DWEB_DATA=${web_data}
    -DSITE=${POKOTAN_WEB_SITE} -P ${CMAKE_CURRENT_SOURCE_DIR}/web/stamp.cmake
  DEPENDS ${page_sources}
  COMMENT "Stamping the page")
add_dependencies(pokotan_page pokotan)
