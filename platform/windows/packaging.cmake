# The Windows packages, made by CPack in the Windows build: a zip of the exe
# and a short README.txt, and a 64-bit NSIS installer with a Start-menu
# shortcut and an uninstaller:
#   build/windows/veltrix-<version>-win64.zip
#   build/windows/veltrix-<version>-win64.exe
# `cmake --build --preset windows --target package` (or `cpack` in
# build/windows) makes both. Included by packaging/CMakeLists.txt in the
# Windows build only, before the project's one include(CPack), on top of the
# settings that all packages share there.
install(TARGETS veltrix RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_FILE_NAME veltrix-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Veltrix)
set(CPACK_PACKAGE_EXECUTABLES veltrix Veltrix)
set(CPACK_NSIS_PACKAGE_NAME Veltrix)
set(CPACK_NSIS_DISPLAY_NAME Veltrix)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME veltrix.exe)
set(CPACK_STRIP_FILES ON)
# A 64-bit installer into the 64-bit Program Files: CPack's default stub is
# the 32-bit one, which 64-bit Windows runs but wine64 does not. Debian's
# nsis ships the amd64 stubs.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DEFINES "Unicode true\nTarget amd64-unicode")
