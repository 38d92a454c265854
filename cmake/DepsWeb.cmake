# The browser build's libraries: static WebAssembly builds of Debian's source
# packages in one prefix (scripts/web/build-deps.sh makes it), as the same
# deps::<name> targets the desktop build gets from pkg-config. OpenGL ES, EGL
# and threads come with the compiler. Only what the game links is here: the
# content generator's libraries (cairo, LAME, Vorbis' encoder) stay on the
# desktop, which generates the content.
set(DEEPSHOT_WEB_PREFIX "" CACHE PATH "The prefix of the libraries built for the browser")
if(NOT IS_DIRECTORY "${DEEPSHOT_WEB_PREFIX}/include")
  message(FATAL_ERROR "DEEPSHOT_WEB_PREFIX='${DEEPSHOT_WEB_PREFIX}' holds no libraries (scripts/web/build-deps.sh builds them)")
endif()

# web_dep(NAME LIBRARY... [INCLUDE dir...]): deps::NAME from the prefix's static libraries.
function(web_dep name)
  cmake_parse_arguments(W "" "" "INCLUDE" ${ARGN})
  set(libs)
  foreach(lib ${W_UNPARSED_ARGUMENTS})
    set(path "${DEEPSHOT_WEB_PREFIX}/lib/lib${lib}.a")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${path} is missing (rebuild the libraries: scripts/web/build-deps.sh)")
    endif()
    list(APPEND libs "${path}")
  endforeach()
  add_library(deps_web_${name} INTERFACE)
  target_link_libraries(deps_web_${name} INTERFACE ${libs})
  set(dirs "${DEEPSHOT_WEB_PREFIX}/include")
  foreach(d ${W_INCLUDE})
    list(APPEND dirs "${DEEPSHOT_WEB_PREFIX}/include/${d}")
  endforeach()
  # As system headers: their warnings are not ours (RapidJSON's under C++20).
  target_include_directories(deps_web_${name} SYSTEM INTERFACE ${dirs})
  add_library(deps::${name} ALIAS deps_web_${name})
endfunction()

web_dep(zlib z)
web_dep(png png16 z INCLUDE libpng16)
web_dep(sdl2 SDL2 INCLUDE SDL2)
web_dep(sdl2_image SDL2_image)
web_dep(sdl2_mixer SDL2_mixer)
web_dep(sdl2_ttf SDL2_ttf freetype z INCLUDE freetype2)
web_dep(sqlite sqlite3)
web_dep(nettle nettle)
web_dep(box2d box2d)
web_dep(rapidjson)
web_dep(pugixml pugixml)
add_library(pugixml::pugixml ALIAS deps_web_pugixml)
add_library(deps_web_gl INTERFACE)
add_library(deps::gles ALIAS deps_web_gl)
add_library(deps_web_egl INTERFACE)
target_link_libraries(deps_web_egl INTERFACE -lEGL)
add_library(deps::egl ALIAS deps_web_egl)
# One thread in the browser; the engine's Threads::Threads link is a no-op.
add_library(Threads::Threads INTERFACE IMPORTED)
