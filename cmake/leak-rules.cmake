# The LeakSanitizer rules of a sanitized tree, chosen by what the tree finds:
# the Mesa whose software driver its tests load and the SDL 2 library it
# links, not the name of its preset, so that one preset gives the same
# verdict on every release. A run reads one suppressions file, so the rules
# that apply are joined into the tree's own:
#   VELTRIX_LEAK_RULES             tests/lsan.supp, with tests/lsan-mesa25.supp on Mesa 25
#                                  and tests/lsan-sdl3.supp where SDL 2 is sdl2-compat
#   VELTRIX_LEAK_RULES_ON_WAYLAND  those, with tests/lsan-wayland.supp
# and every test that ctest runs in this tree gets the first in LSAN_OPTIONS
# (options already in LSAN_OPTIONS come after, and win).

# The software driver, the one OpenGL on Xvfb runs on. Up to Mesa 24.1 it is
# the driver itself, which names its version; later ones are a small loader,
# and the driver with the version in its name and in its text is
# libgallium-VERSION.so beside the library folder.
find_file(VELTRIX_MESA_SOFTWARE_DRIVER swrast_dri.so
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri NO_DEFAULT_PATH)
if(NOT VELTRIX_MESA_SOFTWARE_DRIVER)
  message(FATAL_ERROR "The sanitized tests need Mesa's swrast_dri.so (libgl1-mesa-dri)")
endif()
file(REAL_PATH ${VELTRIX_MESA_SOFTWARE_DRIVER} mesa_driver)
get_filename_component(mesa_libraries ${mesa_driver} DIRECTORY)
file(GLOB mesa_gallium ${mesa_libraries}/../libgallium-*.so)
set(mesa_version "")
foreach(file IN LISTS mesa_driver mesa_gallium)
  file(STRINGS ${file} mesa_text REGEX "Mesa [0-9]+\\.[0-9]+" LIMIT_COUNT 1)
  if(mesa_text MATCHES "Mesa ([0-9]+\\.[0-9]+)")
    set(mesa_version ${CMAKE_MATCH_1})
    break()
  endif()
endforeach()
if(NOT mesa_version)
  message(FATAL_ERROR "No Mesa version found in ${mesa_driver} or a libgallium beside it: "
                      "the sanitized tests cannot choose their leak rules")
endif()

# sdl2-compat is SDL 2's library over SDL 3, which it loads by name.
find_library(VELTRIX_SDL2_LIBRARY NAMES SDL2-2.0 SDL2 PATHS ${SDL2_LIBDIR})
if(NOT VELTRIX_SDL2_LIBRARY)
  message(FATAL_ERROR "The sanitized tests found no SDL 2 library to choose their leak rules by")
endif()
file(STRINGS ${VELTRIX_SDL2_LIBRARY} sdl3_name REGEX "^libSDL3\\.so" LIMIT_COUNT 1)

set(leak_rules lsan.supp)
if(mesa_version VERSION_GREATER_EQUAL 25 AND mesa_version VERSION_LESS 26)
  list(APPEND leak_rules lsan-mesa25.supp)
endif()
if(sdl3_name)
  list(APPEND leak_rules lsan-sdl3.supp)
endif()
message(STATUS "Leak rules for Mesa ${mesa_version}, SDL 2 ${SDL2_VERSION}: ${leak_rules}")

# veltrix_join_rules(FILE RULE...): FILE holds the rules' files, one after
# the other; a change to one of them configures the tree again.
function(veltrix_join_rules file)
  set(text "")
  foreach(rule IN LISTS ARGN)
    set(source ${PROJECT_SOURCE_DIR}/tests/${rule})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} rule_text)
    string(APPEND text "# From tests/${rule}\n${rule_text}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()
set(VELTRIX_LEAK_RULES ${PROJECT_BINARY_DIR}/lsan.supp)
set(VELTRIX_LEAK_RULES_ON_WAYLAND ${PROJECT_BINARY_DIR}/lsan-wayland.supp)
veltrix_join_rules(${VELTRIX_LEAK_RULES} ${leak_rules})
veltrix_join_rules(${VELTRIX_LEAK_RULES_ON_WAYLAND} ${leak_rules} lsan-wayland.supp)

# ctest reads this file with the tree's list of tests, before it runs any:
# what it sets in its environment, every test's process inherits.
set(leak_environment ${PROJECT_BINARY_DIR}/leak-rules-environment.cmake)
file(CONFIGURE OUTPUT ${leak_environment} CONTENT
     "set(ENV{LSAN_OPTIONS} \"suppressions=@VELTRIX_LEAK_RULES@:print_suppressions=0:\$ENV{LSAN_OPTIONS}\")\n"
     @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
             ${leak_environment})
