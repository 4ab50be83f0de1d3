# Builds the front end with Vite into the build tree, then packs every built file
# into one generated source of brotli streams that the executable embeds.
set(TOLVANE_WEB_DIR ${CMAKE_SOURCE_DIR}/web)
set(TOLVANE_WEB_OUT ${CMAKE_BINARY_DIR}/web-dist)
set(TOLVANE_ASSETS_CPP ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)

file(GLOB_RECURSE TOLVANE_WEB_SOURCES CONFIGURE_DEPENDS
  ${TOLVANE_WEB_DIR}/*.ts ${TOLVANE_WEB_DIR}/*.tsx ${TOLVANE_WEB_DIR}/*.css
  ${TOLVANE_WEB_DIR}/*.html ${TOLVANE_WEB_DIR}/public/*)
list(FILTER TOLVANE_WEB_SOURCES EXCLUDE REGEX "/(node_modules|dist)/|\\.test\\.tsx?$")
list(APPEND TOLVANE_WEB_SOURCES ${TOLVANE_WEB_DIR}/package-lock.json ${TOLVANE_WEB_DIR}/vite.config.ts)

# The Node.js that install-deps.sh put in tools/node, if any, before the system's; npx
# starts the node found first on PATH, so that folder goes first there too.
find_program(NPX_EXECUTABLE npx HINTS ${CMAKE_SOURCE_DIR}/tools/node/bin NO_CACHE REQUIRED)
get_filename_component(TOLVANE_NODE_BIN ${NPX_EXECUTABLE} DIRECTORY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/web-dist.stamp
  COMMAND ${CMAKE_COMMAND} -E env "PATH=${TOLVANE_NODE_BIN}:$ENV{PATH}" TOLVANE_WEB_OUT_DIR=${TOLVANE_WEB_OUT} ${NPX_EXECUTABLE} --no-install vite build --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/web-dist.stamp
  WORKING_DIRECTORY ${TOLVANE_WEB_DIR}
  DEPENDS ${TOLVANE_WEB_SOURCES}
  COMMENT "Building the front end"
  VERBATIM)

add_custom_command(
  OUTPUT ${TOLVANE_ASSETS_CPP}
  COMMAND asset_packer ${TOLVANE_WEB_OUT} ${TOLVANE_ASSETS_CPP}
  DEPENDS ${CMAKE_BINARY_DIR}/web-dist.stamp asset_packer
  COMMENT "Embedding the front end"
  VERBATIM)
add_custom_target(tolvane_web_assets DEPENDS ${TOLVANE_ASSETS_CPP})
