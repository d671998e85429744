# GoogleTest for the Windows build, compiled with the MinGW toolchain from the
# sources that Debian's googletest package installs; the exe links it
# statically, like its runtimes.
set(VELTRIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built here for the Windows build")
if(NOT EXISTS ${VELTRIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "The Windows build needs GoogleTest's sources in "
          "${VELTRIX_GOOGLETEST_SOURCE} (Debian's googletest package; "
          "tools/install-deps.sh --tests installs it)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELTRIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
