# The Windows packages, made by CPack in the Windows build: a zip of the exe
# and its texts, and a 64-bit NSIS installer with a Start-menu shortcut and
# an uninstaller (installer/NSIS.template.in, the installer's script):
#   build/windows/veltrix-<version>-win64.zip
#   build/windows/veltrix-<version>-win64.exe
# `cmake --build --preset windows --target package` (or `cpack` in
# build/windows) makes both. Included by packaging/CMakeLists.txt in the
# Windows build only, before the project's one include(CPack), on top of the
# settings that all packages share there.

# The texts beside the exe, with Windows line ends (CRLF), which every editor
# of Windows shows as lines; .txt, so that a double click opens them:
#   README.txt            how to play, and that Alt+F4 quits
#   LICENSE.txt           the program's licence
#   RUNTIME-LICENSES.txt  the notices and licences of the parts of the
#                         MinGW-w64 and GCC runtime libraries that are linked
#                         into the exe (tests/windows/check_runtime_licenses.sh
#                         holds it to the linker's map of the exe)
set(windows_texts ${CMAKE_CURRENT_BINARY_DIR}/windows)
function(veltrix_windows_text name)
  set(text "")
  foreach(source ${ARGN})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "${name} needs ${source}, which is missing")
    endif()
    file(READ ${source} part)
    string(APPEND text "${part}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  endforeach()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${windows_texts}/${name} "${text}")
endfunction()

veltrix_windows_text(README.txt ${CMAKE_CURRENT_LIST_DIR}/README.txt)
veltrix_windows_text(LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
veltrix_windows_text(RUNTIME-LICENSES.txt ${CMAKE_CURRENT_LIST_DIR}/RUNTIME-LICENSES.txt)

install(TARGETS veltrix RUNTIME DESTINATION .)
install(FILES ${windows_texts}/README.txt ${windows_texts}/LICENSE.txt
              ${windows_texts}/RUNTIME-LICENSES.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
# The NSIS commands below quote their paths and texts: CPack is to hand its
# variables to the installer's script as they are written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_FILE_NAME veltrix-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Veltrix)
set(CPACK_NSIS_PACKAGE_NAME Veltrix)
set(CPACK_NSIS_DISPLAY_NAME Veltrix)
set(CPACK_STRIP_FILES ON)
# The time that the packages record: SOURCE_DATE_EPOCH, or the last commit's.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/source-date.cmake)
set(CPACK_VELTRIX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
# A 64-bit installer into the 64-bit Program Files: CPack's default stub is
# the 32-bit one, which 64-bit Windows runs but wine64 does not. Debian's
# nsis ships the amd64 stubs.
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")

# The installer's script is ours (installer/NSIS.template.in), which CPack
# finds on its module path before its own.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/installer)

# The installer's and the uninstaller's own icon: the program's.
set(CPACK_NSIS_MUI_ICON ${VELTRIX_WINDOWS_ICON})
set(CPACK_NSIS_MUI_UNIICON ${VELTRIX_WINDOWS_ICON})
# The pictures of the welcome and finish pages and of the other pages'
# header, drawn from the icon by packaging/icons/make-icons.py.
set(installer_pictures ${PROJECT_SOURCE_DIR}/packaging/icons/installer)
set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${installer_pictures}/welcome.bmp)
set(CPACK_NSIS_MUI_HEADERIMAGE ${installer_pictures}/header.bmp)
# Add/Remove Programs shows the icon of the installed exe.
set(CPACK_NSIS_INSTALLED_ICON_NAME veltrix.exe)
# "Run Veltrix" on the finish page, ticked.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN veltrix.exe)

# The key of the program's entry in Add/Remove Programs and of its folder
# under the vendor's key: one for every version, so that a new version's
# installer finds the installed one and replaces it (replace-installed.nsh).
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Veltrix)
set(uninstall_key
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")

# The installer's own VERSIONINFO, which its file properties show. NSIS
# wants the version in four numbers.
set(version_quad ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
string(JOIN "\n" CPACK_NSIS_DEFINES
  "Unicode true"
  "Target amd64-unicode"
  "VIProductVersion ${version_quad}"
  "VIFileVersion ${version_quad}"
  "VIAddVersionKey /LANG=0 ProductName Veltrix"
  "VIAddVersionKey /LANG=0 ProductVersion ${PROJECT_VERSION}"
  "VIAddVersionKey /LANG=0 FileDescription \"Veltrix ${PROJECT_VERSION} setup\""
  "VIAddVersionKey /LANG=0 FileVersion ${PROJECT_VERSION}"
  "VIAddVersionKey /LANG=0 CompanyName \"${CPACK_PACKAGE_VENDOR}\""
  "VIAddVersionKey /LANG=0 LegalCopyright \"${copyright}\""
  "VIAddVersionKey /LANG=0 OriginalFilename ${CPACK_PACKAGE_FILE_NAME}.exe"
  # The line at the foot of the installer's pages names the program, not the
  # installer's maker. Not CPACK_NSIS_BRANDING_TEXT: CPack adds /TRIMLEFT to
  # it, which makensis accepts on Windows only.
  "BrandingText \"Veltrix ${PROJECT_VERSION}\""
  # The installer and the uninstaller claim Windows 7 as their GUI's
  # version, as veltrix.exe does; makensis sets no other version field of
  # the PE header.
  "PESubsysVer 6.1"
  # The installed files take the time of their install, not the build's:
  # the installer stores no time of the build machine's files, and two
  # builds of one commit make the same installer.
  "SetDateSave off"
  # The folder of the installed version is the one the directory page
  # offers.
  "InstallDirRegKey HKLM \"Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\" \"\""
  "!define VELTRIX_REGISTRY_KEY \"${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\""
  "!define VELTRIX_VENDOR \"${CPACK_PACKAGE_VENDOR}\""
  "!define VELTRIX_EARLIER_FOLDER \"${CPACK_NSIS_DISPLAY_NAME}\""
  "!include \"${CMAKE_CURRENT_LIST_DIR}/replace-installed.nsh\"")

# Before it copies its files, the installer uninstalls the Veltrix that is
# installed, whatever its version (replace-installed.nsh).
set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "Call veltrixReplaceInstalled")
# Add/Remove Programs' size of the program: the installed files' size in KiB,
# the uninstaller included, counted once it is written.
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
    "  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2\n  WriteRegDWORD SHCTX \"${uninstall_key}\" \"EstimatedSize\" $0")
