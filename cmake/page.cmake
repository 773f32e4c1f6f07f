# The page is built inside the program's build: npm installs what the lock file
# pins (only when it changed), Vite builds into the build folder (never into the
# source tree, so several build folders can live side by side), and a small
# generator turns that output into a C++ table of Brotli streams.

find_program(NPM npm REQUIRED)
set(LUMVALE_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(LUMVALE_UI_STAMP ${CMAKE_BINARY_DIR}/page/ui-build.stamp)
set(LUMVALE_PAGE_TABLE ${CMAKE_BINARY_DIR}/page/page_files_data.cpp)
set(LUMVALE_PAGE_DIST ${CMAKE_BINARY_DIR}/page/dist)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/page)

file(GLOB_RECURSE LUMVALE_UI_SOURCES CONFIGURE_DEPENDS
     ${LUMVALE_UI_DIR}/src/* ${LUMVALE_UI_DIR}/public/*)
list(FILTER LUMVALE_UI_SOURCES EXCLUDE REGEX "\\.test\\.ts$")

add_custom_command(
  OUTPUT ${LUMVALE_UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${LUMVALE_UI_DIR} -DNPM=${NPM} -P ${CMAKE_SOURCE_DIR}/cmake/npm_ci_if_needed.cmake
  COMMAND ${NPM} run build --silent -- --outDir ${LUMVALE_PAGE_DIST}
  COMMAND ${CMAKE_COMMAND} -E touch ${LUMVALE_UI_STAMP}
  WORKING_DIRECTORY ${LUMVALE_UI_DIR}
  DEPENDS ${LUMVALE_UI_SOURCES} ${LUMVALE_UI_DIR}/index.html ${LUMVALE_UI_DIR}/package.json
          ${LUMVALE_UI_DIR}/package-lock.json ${LUMVALE_UI_DIR}/vite.config.ts ${LUMVALE_UI_DIR}/tsconfig.json
  COMMENT "Building the page"
  VERBATIM)

add_executable(embed_page_files config/tools/embed_page_files.cpp)
target_include_directories(embed_page_files PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(embed_page_files PRIVATE PkgConfig::BROTLI)

add_custom_command(
  OUTPUT ${LUMVALE_PAGE_TABLE}
  COMMAND embed_page_files ${LUMVALE_PAGE_DIST} ${LUMVALE_PAGE_TABLE}
  DEPENDS embed_page_files ${LUMVALE_UI_STAMP}
  COMMENT "Embedding the page's files"
  VERBATIM)

# The table is a target of its own, linked only by what serves the page (the
# program and the tests of the table). The backend's tests and the fuzzers
# link lumvale_no_page instead, the benchmarks need neither: none of them runs
# npm or Vite.
# Object libraries, so that either one resolves the configuration's reference
# wherever it stands on the link line.
add_library(lumvale_page OBJECT ${LUMVALE_PAGE_TABLE})
target_link_libraries(lumvale_page PRIVATE lumvale_config)
add_library(lumvale_no_page OBJECT config/no_page_files.cpp)
target_link_libraries(lumvale_no_page PRIVATE lumvale_config)
