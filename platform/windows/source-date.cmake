# Read by CPack as it makes the Windows packages (CPACK_PROJECT_CONFIG_FILE,
# packaging.cmake): the time that the packages record is SOURCE_DATE_EPOCH,
# or, where it is not set, the time of the source tree's last commit. CPack
# dates the zip's entries with it, and strip, which CPack runs on the staged
# exe, writes it as the exe's PE time stamp; so two builds of one commit, in
# any folders and at any times, make the same packages, byte for byte.
# Outside a git checkout, and with SOURCE_DATE_EPOCH unset, the packages
# carry the time of the build.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(
    COMMAND git -C "${CPACK_VELTRIX_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE commit_time
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
  else()
    message(WARNING "${CPACK_VELTRIX_SOURCE_DIR} is no git checkout and SOURCE_DATE_EPOCH is "
                    "not set: the packages carry the time of this build")
  endif()
endif()
