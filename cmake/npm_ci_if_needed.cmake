# Runs `npm ci` in UI_DIR when node_modules is missing, or when it was
# installed by us from another lock file. A node_modules put there by hand
# (without our stamp) is trusted as it is.
set(stamp ${UI_DIR}/node_modules/.lumvale-lock)
if(EXISTS ${UI_DIR}/node_modules)
  if(NOT EXISTS ${stamp})
    return()
  endif()
  file(SHA256 ${UI_DIR}/package-lock.json want)
  file(SHA256 ${stamp} have)
  if(want STREQUAL have)
    return()
  endif()
endif()
execute_process(COMMAND ${NPM} ci --ignore-scripts --no-audit --no-fund
                WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "npm ci in ${UI_DIR} failed")
endif()
file(COPY_FILE ${UI_DIR}/package-lock.json ${stamp})
