# The browser build's libraries (SDL2, SDL2_image, SDL2_mixer, pugixml, zlib, pixman, libpng),
# built with emscripten from Debian's source packages by tools/web/build-deps.sh (a step of its
# own, before configuring: the toolchain file checks that it ran), found in its prefix.
set(TIDYHOME_WEB_LIBS ${CMAKE_SOURCE_DIR}/build/web/libs)
list(APPEND CMAKE_FIND_ROOT_PATH ${TIDYHOME_WEB_LIBS}/prefix)
set(ENV{PKG_CONFIG_LIBDIR} ${TIDYHOME_WEB_LIBS}/prefix/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/tools/web/build-deps.sh ${CMAKE_SOURCE_DIR}/tools/web/deps.lock)
