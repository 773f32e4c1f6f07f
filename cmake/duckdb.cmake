# DuckDB comes prebuilt from the npm registry, pinned by third_party/duckdb's
# lock file (`npm ci --ignore-scripts` there installs it).
set(LUMVALE_DUCKDB_DIR ${CMAKE_SOURCE_DIR}/third_party/duckdb/node_modules)
set(DUCKDB_LIBRARY ${LUMVALE_DUCKDB_DIR}/@duckdb/node-bindings-linux-x64/libduckdb.so)
set(DUCKDB_HEADER_DIR ${CMAKE_BINARY_DIR}/duckdb-include)

if(NOT EXISTS ${DUCKDB_LIBRARY} OR NOT EXISTS ${LUMVALE_DUCKDB_DIR}/duckdb/src/duckdb/src/include/duckdb.h)
  message(STATUS "Installing the pinned DuckDB packages")
  execute_process(COMMAND npm ci --ignore-scripts --no-audit --no-fund
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/third_party/duckdb
                  RESULT_VARIABLE npm_rc)
  if(NOT npm_rc EQUAL 0)
    message(FATAL_ERROR "npm ci in third_party/duckdb failed")
  endif()
endif()

# Only the C API header: the package's include folder also holds DuckDB's
# internal C++ headers, which must not shadow anything of ours.
file(COPY ${LUMVALE_DUCKDB_DIR}/duckdb/src/duckdb/src/include/duckdb.h DESTINATION ${DUCKDB_HEADER_DIR})
file(COPY ${DUCKDB_LIBRARY} DESTINATION ${CMAKE_BINARY_DIR})

add_library(duckdb::duckdb SHARED IMPORTED GLOBAL)
set_target_properties(duckdb::duckdb PROPERTIES
  IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/libduckdb.so
  INTERFACE_INCLUDE_DIRECTORIES ${DUCKDB_HEADER_DIR})
