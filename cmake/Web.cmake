# The browser build's page, in build-web/page/ and nothing else there: the
# code (deepshot.js + .wasm), the content in two packages (deepshot.data with
# what the loading scene and the title read, deepshot-late.data + its loader
# with what the page fetches once the title shows: web/late-content.txt), the
# page's own files from web/page/, the icons, the build's file list for the
# service worker, and a gzip copy of each file worth it.
set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
if(NOT IS_DIRECTORY "${DEEPSHOT_RESOURCES_DIR}")
  message(FATAL_ERROR "DEEPSHOT_RESOURCES_DIR='${DEEPSHOT_RESOURCES_DIR}' is no content tree (a desktop build makes it)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB_RECURSE WEB_CONTENT CONFIGURE_DEPENDS ${DEEPSHOT_RESOURCES_DIR}/*)
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${WEB_DIR}/page/*)

# The content split in two, the first part's fonts cut to what the game shows.
set(WEB_STAGE ${CMAKE_BINARY_DIR}/content)
set(WEB_STAGE_STAMP ${WEB_STAGE}/staged.stamp)
add_custom_command(OUTPUT ${WEB_STAGE_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web/stage-content.py ${DEEPSHOT_RESOURCES_DIR}
          --late ${WEB_DIR}/late-content.txt --out ${WEB_STAGE} --cache ${CMAKE_BINARY_DIR}/content-shrink
          --scan ${CMAKE_SOURCE_DIR}/Classes --scan ${CMAKE_SOURCE_DIR}/content
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAGE_STAMP}
  DEPENDS ${WEB_CONTENT} ${WEB_DIR}/late-content.txt ${CMAKE_SOURCE_DIR}/scripts/web/stage-content.py
          ${CMAKE_SOURCE_DIR}/scripts/content/shrink.py
  COMMENT "Splitting the content for the browser"
  VERBATIM)
add_custom_target(web_content DEPENDS ${WEB_STAGE_STAMP})
add_dependencies(deepshot web_content)

set_target_properties(deepshot PROPERTIES SUFFIX ".js")
target_link_options(deepshot PRIVATE
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -lidbfs.js
  # SDL's audio start-up calls these; without them it throws at init. (In a
  # file: the names start with '$', which the generated build files mangle.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library-funcs.json
  # The second package's loader adds its files to the running game.
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','FS_createPath','FS_createDataFile','addRunDependency','removeRunDependency']"
  --pre-js ${WEB_DIR}/pre.js
  --js-library ${WEB_DIR}/library-page.js
  --preload-file ${WEB_STAGE}/early@/Resources)
set_property(TARGET deepshot APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/pre.js ${WEB_DIR}/library-page.js ${WEB_STAGE_STAMP})

# The second package: its data and the loader the page runs once it is fetched.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE WEB_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE)
set(WEB_LATE ${CMAKE_BINARY_DIR}/deepshot-late.data)
add_custom_command(OUTPUT ${WEB_LATE} ${CMAKE_BINARY_DIR}/deepshot-late.js
  COMMAND ${Python3_EXECUTABLE} ${WEB_EMSCRIPTEN_ROOT}/tools/file_packager.py deepshot-late.data
          --preload ${WEB_STAGE}/late@/Resources --js-output=deepshot-late.js --no-node
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS ${WEB_STAGE_STAMP}
  COMMENT "Packing the content fetched after the title"
  VERBATIM)

set(WEB_OUT ${CMAKE_BINARY_DIR}/page)
set(WEB_STAMP ${CMAKE_BINARY_DIR}/web-page.stamp)
add_custom_command(OUTPUT ${WEB_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/web/assemble-page.py --out ${WEB_OUT}
          --page ${WEB_DIR}/page --logo ${DEEPSHOT_RESOURCES_DIR}/Images/Game/StartUI.png:0,0,500,190
          ${CMAKE_BINARY_DIR}/deepshot.js ${CMAKE_BINARY_DIR}/deepshot.wasm ${CMAKE_BINARY_DIR}/deepshot.data
          ${CMAKE_BINARY_DIR}/deepshot-late.js ${WEB_LATE}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_STAMP}
  DEPENDS deepshot ${WEB_LATE} ${WEB_PAGE_FILES} ${CMAKE_SOURCE_DIR}/scripts/web/assemble-page.py ${CMAKE_SOURCE_DIR}/scripts/web/pngrows.py
  COMMENT "Assembling the page in ${WEB_OUT}"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${WEB_STAMP})
