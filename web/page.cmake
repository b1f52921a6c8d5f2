# The game as a web page (configured with emcmake; scripts/web does it all): pokotan.js,
# pokotan.wasm and pokotan.data, the packed pictures, sounds and maps, beside index.html and the
# icon in POKOTAN_WEB_SITE. One thread, no sleeping: the browser's refreshes drive the frames.
set(POKOTAN_WEB_SITE ${CMAKE_CURRENT_BINARY_DIR}/site CACHE PATH "Where the page is written")
add_executable(pokotan src/shell/web_main.cpp)
target_link_libraries(pokotan PRIVATE pokotan_shell pokotan_stage pokotan_screens pokotan_common
  pokotan_warnings)
set_target_properties(pokotan PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${POKOTAN_WEB_SITE})
target_link_options(pokotan PRIVATE
  -sUSE_SDL=0
  # What SDL's sound in the browser calls; the names start with a dollar, so they are kept in a
  # file that neither make nor a shell reads.
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/web/library_funcs.json
  -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_pokotan_frame,_pokotan_hold_at,_pokotan_state,_pokotan_timings,_pokotan_storage_failed
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  -lidbfs.js
  "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/data/gazo@/game/gazo"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/data/oto@/game/oto"
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/data/csv@/game/csv")
set_property(TARGET pokotan APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/pre.js)
add_custom_command(TARGET pokotan POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
    ${CMAKE_CURRENT_SOURCE_DIR}/data/icon.png ${POKOTAN_WEB_SITE})
