# Cross-compiling Veltrix for 64-bit ARM Linux (arm64) with Debian's
# crossbuild-essential-arm64, against an arm64 system root of the compiler's
# own Debian release that tools/arm64-sysroot.sh makes (build/sysroot-arm64,
# or VELTRIX_ARM64_SYSROOT).
# Its programs run here under qemu-aarch64-static, which is also how ctest
# runs the arm64 tests.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Cached, so that the tree that runs the end-to-end tests finds the root too.
get_filename_component(default_sysroot ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-arm64 ABSOLUTE)
set(VELTRIX_ARM64_SYSROOT ${default_sysroot}
    CACHE PATH "The arm64 system root (tools/arm64-sysroot.sh makes it)")
# try_compile's projects read this file again: they inherit the root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELTRIX_ARM64_SYSROOT)

find_program(VELTRIX_ARM64_CC aarch64-linux-gnu-gcc)
find_program(VELTRIX_ARM64_CXX aarch64-linux-gnu-g++)
find_program(VELTRIX_QEMU_AARCH64 qemu-aarch64-static)
if(NOT VELTRIX_ARM64_CC OR NOT VELTRIX_ARM64_CXX)
  message(FATAL_ERROR "The arm64 build needs aarch64-linux-gnu-g++ (Debian package "
          "crossbuild-essential-arm64; tools/install-deps.sh --tests installs it)")
endif()
if(NOT EXISTS ${VELTRIX_ARM64_SYSROOT}/.veltrix-sysroot)
  message(FATAL_ERROR "The arm64 build needs its system root at ${VELTRIX_ARM64_SYSROOT}: "
          "make it with tools/arm64-sysroot.sh")
endif()
set(CMAKE_C_COMPILER ${VELTRIX_ARM64_CC})
set(CMAKE_CXX_COMPILER ${VELTRIX_ARM64_CXX})

set(CMAKE_SYSROOT ${VELTRIX_ARM64_SYSROOT})
# Libraries, headers and CMake packages come from the root only; the build's
# own tools come from the host.
set(CMAKE_FIND_ROOT_PATH ${VELTRIX_ARM64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (through which CMake's FindX11 and others ask) reads the root's
# .pc files and prefixes their paths with the root.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VELTRIX_ARM64_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${VELTRIX_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${VELTRIX_ARM64_SYSROOT}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The libraries that the linked ones need in turn (libSDL2 needs libX11 ...)
# are looked up in the root, not in the host's /usr/lib.
foreach(dir lib/aarch64-linux-gnu usr/lib/aarch64-linux-gnu)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${VELTRIX_ARM64_SYSROOT}/${dir}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-rpath-link,${VELTRIX_ARM64_SYSROOT}/${dir}")
endforeach()

# ctest, and gtest_discover_tests when it lists the tests, run the arm64
# programs under qemu, whose dynamic loader and libraries come from the root.
if(VELTRIX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRIX_QEMU_AARCH64} -L ${VELTRIX_ARM64_SYSROOT})
endif()
