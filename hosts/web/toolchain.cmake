# Emscripten's toolchain for the web preset. Its cache of system libraries (libc, libc++, GL...)
# lives in the build tree (EM_CACHE); it starts as a copy of the libraries Debian's package has
# prebuilt, so a cold build compiles only what is missing there instead of all of them.
set(EMSCRIPTEN_PREBUILT_CACHE /usr/share/emscripten/cache)
if(DEFINED ENV{EM_CACHE} AND NOT EXISTS $ENV{EM_CACHE}/sysroot AND EXISTS ${EMSCRIPTEN_PREBUILT_CACHE}/sysroot)
  file(COPY ${EMSCRIPTEN_PREBUILT_CACHE}/ DESTINATION $ENV{EM_CACHE})
endif()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
