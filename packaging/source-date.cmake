# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE). The
# times of the package's files and members come from SOURCE_DATE_EPOCH; when
# the environment does not set it, it is the time of the source's last
# commit, so that the same commit makes the same package wherever and
# whenever it is built. A source without its history keeps the files' own
# times, as before.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${CPACK_VELTRIX_SOURCE_DIR} log -1 --format=%ct
                  RESULT_VARIABLE status OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(STATUS "Veltrix: no commit found in ${CPACK_VELTRIX_SOURCE_DIR}; "
            "set SOURCE_DATE_EPOCH to make the package reproducible")
  endif()
endif()
