# Wine runs the Windows build's test exes: ctest, and the test discovery
# after each build, start them through wine_run.sh in a prefix of the build
# tree's own.
set(VELTRIX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${VELTRIX_WINE_PREFIX})
