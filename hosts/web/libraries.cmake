# The browser build's libraries (SDL2, SDL2_image, SDL2_mixer, pugixml, zlib), built with
# emscripten from Debian's source packages into the build tree the first time, then found there.
set(TIDYHOME_WEB_LIBS ${CMAKE_BINARY_DIR}/libs)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/web/build-deps.sh ${TIDYHOME_WEB_LIBS} RESULT_VARIABLE libs_status)
if(NOT libs_status EQUAL 0)
  message(FATAL_ERROR "the browser's libraries did not build (logs in ${TIDYHOME_WEB_LIBS})")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${TIDYHOME_WEB_LIBS}/prefix)
set(ENV{PKG_CONFIG_LIBDIR} ${TIDYHOME_WEB_LIBS}/prefix/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
