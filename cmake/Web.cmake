# The browser build's page: deepshot.js + deepshot.wasm + deepshot.data (the
# content, packed from a desktop build's Resources/) beside the page's own
# files from web/, and a gzip copy of each for servers that send those.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
if(NOT IS_DIRECTORY "${DEEPSHOT_RESOURCES_DIR}")
  message(FATAL_ERROR "DEEPSHOT_RESOURCES_DIR='${DEEPSHOT_RESOURCES_DIR}' is no content tree (a desktop build makes it)")
endif()
file(GLOB_RECURSE WEB_CONTENT CONFIGURE_DEPENDS ${DEEPSHOT_RESOURCES_DIR}/*)
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${WEB_DIR}/page/*)

set_target_properties(deepshot PROPERTIES SUFFIX ".js")
target_link_options(deepshot PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -lidbfs.js
  # SDL's audio start-up calls these; without them it throws at init. (In a
  # file: the names start with '$', which the generated build files mangle.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library-funcs.json
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']"
  --pre-js ${WEB_DIR}/pre.js
  --preload-file ${DEEPSHOT_RESOURCES_DIR}@/Resources)
set_property(TARGET deepshot APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/pre.js ${WEB_CONTENT})

set(WEB_OUT ${CMAKE_BINARY_DIR})
set(WEB_STAMP ${CMAKE_BINARY_DIR}/web-page.stamp)
add_custom_command(OUTPUT ${WEB_STAMP}
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_FILES} ${WEB_OUT}/
  COMMAND gzip -k -f -9 ${WEB_OUT}/deepshot.wasm ${WEB_OUT}/deepshot.data ${WEB_OUT}/deepshot.js
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMP}
  DEPENDS deepshot ${WEB_PAGE_FILES}
  COMMENT "Assembling the page"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${WEB_STAMP})
