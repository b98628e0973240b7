# Emscripten's toolchain for the web preset, wherever Debian's emscripten put it.
set(tidyhome_web ${CMAKE_CURRENT_LIST_DIR}/../../tools/web)
# tools/web/build-deps.sh builds the libraries and emscripten's cache (EM_CACHE) first: its stamp,
# the first 16 hex digits of the SHA-256 of the script and its lock, says it ran for these.
file(READ ${tidyhome_web}/build-deps.sh script)
file(READ ${tidyhome_web}/deps.lock lock)
string(SHA256 key "${script}${lock}")
string(SUBSTRING ${key} 0 16 key)
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../../build/web/libs/stamp/${key}/all)
  message(FATAL_ERROR "The browser's libraries are missing or older than tools/web/build-deps.sh and "
          "deps.lock: run `bash tools/web/build-deps.sh` (minutes the first time), then configure again.")
endif()

find_program(TIDYHOME_EM_CONFIG em-config REQUIRED)
execute_process(COMMAND ${TIDYHOME_EM_CONFIG} EMSCRIPTEN_ROOT OUTPUT_VARIABLE emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# The link runs emscripten's JavaScript tools, which need acorn on node's path.
execute_process(COMMAND bash ${tidyhome_web}/node-path.sh OUTPUT_VARIABLE node_path
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(node_path)
  set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${node_path})
endif()
include(${emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)
