# Read by cpack before it makes a package, the Debian package and the
# Windows zip and installer alike (CPACK_PROJECT_CONFIG_FILE). The time that
# a package records comes from SOURCE_DATE_EPOCH; when the environment does
# not set it, it is the time of the source's last commit, so that the same
# commit makes the same package wherever and whenever it is built: the
# package's files and members are dated with it, and strip, which CPack runs
# on the staged Windows exe, writes it as the exe's PE time stamp. A source
# without its history keeps the time of the build.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(
    COMMAND git -C "${CPACK_VELTRIX_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    message(STATUS "Veltrix: no commit found in ${CPACK_VELTRIX_SOURCE_DIR}; set "
                   "SOURCE_DATE_EPOCH to make the package reproducible")
  endif()
endif()
