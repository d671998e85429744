# The Windows resources of the program: its icon, its version and its
# application manifest, compiled by MinGW's windres into the exe.
#   veltrix_add_resources(TARGET)
# The icon is made at build time from the application icons in
# packaging/icons, the pictures the Linux desktop shows too: the committed
# PNGs of 16, 24, 32, 48, 64 and 256 pixels. Windows picks the 16 and
# 24 pixel images for small icons and lists, 32 and 48 for the desktop and
# Explorer's views, 256 for the largest view, stored PNG-compressed as
# Windows Vista and later read it.
enable_language(RC)

find_program(VELTRIX_ICOTOOL icotool NO_CMAKE_FIND_ROOT_PATH)
if(NOT VELTRIX_ICOTOOL)
  message(FATAL_ERROR "The Windows build makes its icon with icotool (Debian package icoutils; "
          "tools/install-deps.sh --tests installs it)")
endif()

# The .ico, which the installer shows too.
set(VELTRIX_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/resources/veltrix.ico
    CACHE INTERNAL "The Windows icon that the build makes")

function(veltrix_add_resources target)
  set(source ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(made ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(icons ${PROJECT_SOURCE_DIR}/packaging/icons/hicolor)
  set(icon_name org.veltrix.Veltrix)

  # In size order: the small images become 32-bit bitmaps, the 256 pixel one
  # stays a PNG.
  set(small_images)
  foreach(size 16 24 32 48 64)
    list(APPEND small_images ${icons}/${size}x${size}/apps/${icon_name}.png)
  endforeach()
  set(large_image ${icons}/256x256/apps/${icon_name}.png)
  add_custom_command(
    OUTPUT ${VELTRIX_WINDOWS_ICON}
    COMMAND ${VELTRIX_ICOTOOL} --create --output ${VELTRIX_WINDOWS_ICON} ${small_images}
            --raw=${large_image}
    DEPENDS ${small_images} ${large_image}
    COMMENT "Making the Windows icon from packaging/icons"
    VERBATIM)

  # The version from the project's, the copyright from the first line of
  # LICENSE that states it.
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VELTRIX_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  string(REGEX REPLACE "^Copyright (\\([cC]\\) )?[0-9, -]+ " "" VELTRIX_COPYRIGHT_HOLDER
                       "${VELTRIX_COPYRIGHT}")
  set(VELTRIX_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(VELTRIX_ICON_FILE ${VELTRIX_WINDOWS_ICON})
  set(VELTRIX_MANIFEST_FILE ${made}/veltrix.manifest)
  configure_file(${source}/veltrix.manifest.in ${VELTRIX_MANIFEST_FILE} @ONLY)
  configure_file(${source}/veltrix.rc.in ${made}/veltrix.rc @ONLY)

  # windres reads the icon and the manifest, which CMake's scan of the
  # script does not see.
  set_source_files_properties(${made}/veltrix.rc PROPERTIES
    OBJECT_DEPENDS "${VELTRIX_WINDOWS_ICON};${VELTRIX_MANIFEST_FILE}")
  target_sources(${target} PRIVATE ${made}/veltrix.rc)
endfunction()
