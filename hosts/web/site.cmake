# Finishes the site after the code and the pack's bundles are built: the page with the sizes it
# shows progress against, the icons, a service worker whose cache is named after the build, and
# every text and code file precompressed beside itself (NAME.br, NAME.gz) for the server to send.
# cmake -DSOURCE=<hosts/web/page> -DPACK=<asset pack> -DSITE=<site dir> -DPACKS=<packs.json> -P site.cmake
foreach(icon web_icon_192.png web_icon_512.png web_turn.png)
  file(COPY ${PACK}/${icon} DESTINATION ${SITE})
endforeach()
file(COPY ${SOURCE}/manifest.webmanifest ${SOURCE}/decode.js DESTINATION ${SITE})
# The loading and turn-me pictures are written into the page, so that it paints them at once.
foreach(picture icon:web_icon_192.png turn:web_turn.png)
  string(REPLACE ":" ";" picture ${picture})
  list(GET picture 0 key)
  list(GET picture 1 file)
  execute_process(COMMAND python3 -c "import base64,sys; print(base64.b64encode(open(sys.argv[1],'rb').read()).decode(), end='')"
                  ${PACK}/${file} OUTPUT_VARIABLE data COMMAND_ERROR_IS_FATAL ANY)
  set(${key}_DATA "data:image/png;base64,${data}")
endforeach()
configure_file(${SOURCE}/index.html ${SITE}/index.html @ONLY)
# What the single pack of earlier builds left behind.
file(REMOVE ${SITE}/tidyhome.data ${SITE}/tidyhome-data.js)
file(SIZE ${SITE}/tidyhome.wasm WASM_BYTES)
file(READ ${PACKS} PACKS)
configure_file(${SOURCE}/page.js.in ${SITE}/page.js @ONLY)

file(GLOB bundles RELATIVE ${SITE} ${SITE}/packs/*.pack)
set(files index.html page.js decode.js manifest.webmanifest tidyhome.js tidyhome.wasm web_icon_192.png web_icon_512.png web_turn.png
    ${bundles})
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

# Precompressed copies, kept only where they are smaller.
foreach(f index.html page.js decode.js sw.js manifest.webmanifest tidyhome.js tidyhome.wasm ${bundles})
  file(REMOVE ${SITE}/${f}.br ${SITE}/${f}.gz)
  execute_process(COMMAND brotli --best --keep --force ${SITE}/${f} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND gzip -9 --keep --force --no-name ${SITE}/${f} COMMAND_ERROR_IS_FATAL ANY)
  file(SIZE ${SITE}/${f} plain)
  foreach(ext br gz)
    file(SIZE ${SITE}/${f}.${ext} packed)
    if(packed GREATER_EQUAL plain)
      file(REMOVE ${SITE}/${f}.${ext})
    endif()
  endforeach()
endforeach()
