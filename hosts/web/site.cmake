# Finishes the site after the code and the pack are built: the page with the sizes it shows
# progress against, the icons, and a service worker whose cache is named after the build.
# cmake -DSOURCE=<hosts/web/page> -DPACK=<asset pack> -DSITE=<site dir> -P site.cmake
foreach(icon web_icon_192.png web_icon_512.png web_turn.png)
  file(COPY ${PACK}/${icon} DESTINATION ${SITE})
endforeach()
file(COPY ${SOURCE}/index.html ${SOURCE}/manifest.webmanifest DESTINATION ${SITE})
file(SIZE ${SITE}/tidyhome.wasm WASM_BYTES)
file(SIZE ${SITE}/tidyhome.data DATA_BYTES)
configure_file(${SOURCE}/page.js.in ${SITE}/page.js @ONLY)

set(files index.html page.js manifest.webmanifest tidyhome.js tidyhome.wasm tidyhome-data.js tidyhome.data
    web_icon_192.png web_icon_512.png web_turn.png)
set(all "")
set(SITE_FILES "'./'")
foreach(f ${files})
  file(SHA256 ${SITE}/${f} hash)
  string(APPEND all "${hash}")
  string(APPEND SITE_FILES ", '${f}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
