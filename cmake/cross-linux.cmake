# Cross-compiling Veltrix for Linux on another processor with Debian's cross
# compiler (crossbuild-essential-ARCH), against a Debian system root of that
# architecture that tools/sysroot.sh makes. The presets of the architectures
# name the GNU triplet (VELTRIX_CROSS_TRIPLET: aarch64-linux-gnu,
# arm-linux-gnueabihf, riscv64-linux-gnu ...); the root is build/sysroot-ARCH,
# ARCH being Debian's name of that architecture, or VELTRIX_CROSS_SYSROOT.
# Its programs run here under qemu-CPU-static, which is also how ctest runs
# the cross build's tests.
if(NOT VELTRIX_CROSS_TRIPLET)
  message(FATAL_ERROR "A cross build names its target's GNU triplet: "
          "-DVELTRIX_CROSS_TRIPLET=aarch64-linux-gnu, for instance (the presets do)")
endif()
string(REGEX MATCH "^[^-]+" cross_cpu ${VELTRIX_CROSS_TRIPLET})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_cpu})
set(CMAKE_LIBRARY_ARCHITECTURE ${VELTRIX_CROSS_TRIPLET})

find_program(VELTRIX_CROSS_CC ${VELTRIX_CROSS_TRIPLET}-gcc)
find_program(VELTRIX_CROSS_CXX ${VELTRIX_CROSS_TRIPLET}-g++)
find_program(VELTRIX_DPKG_ARCHITECTURE dpkg-architecture)
if(NOT VELTRIX_DPKG_ARCHITECTURE)
  message(FATAL_ERROR "A cross build needs dpkg-architecture (Debian package dpkg-dev)")
endif()
# Debian's name of the architecture (arm64, armhf, riscv64 ...), which names
# its system root and its package.
execute_process(COMMAND ${VELTRIX_DPKG_ARCHITECTURE} --host-type ${VELTRIX_CROSS_TRIPLET}
                        --query DEB_HOST_ARCH
                OUTPUT_VARIABLE cross_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                COMMAND_ERROR_IS_FATAL ANY)
set(VELTRIX_CROSS_ARCH ${cross_arch} CACHE STRING "Debian's name of the cross build's architecture")
if(NOT VELTRIX_CROSS_CC OR NOT VELTRIX_CROSS_CXX)
  message(FATAL_ERROR "The ${cross_arch} build needs ${VELTRIX_CROSS_TRIPLET}-g++ (Debian package "
          "crossbuild-essential-${cross_arch} of the release that tools/sysroot.sh --list names; "
          "on that release tools/install-deps.sh --tests installs it)")
endif()

# Cached, so that the tree that runs the end-to-end tests finds the root too.
get_filename_component(default_sysroot ${CMAKE_CURRENT_LIST_DIR}/../build/sysroot-${cross_arch}
                       ABSOLUTE)
set(VELTRIX_CROSS_SYSROOT ${default_sysroot}
    CACHE PATH "The ${cross_arch} system root (tools/sysroot.sh makes it)")
# try_compile's projects read this file again: they inherit the target and
# the root.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELTRIX_CROSS_TRIPLET VELTRIX_CROSS_SYSROOT)
set(sysroot ${VELTRIX_CROSS_SYSROOT})
if(NOT EXISTS ${sysroot}/.veltrix-sysroot)
  message(FATAL_ERROR "The ${cross_arch} build needs its system root at ${sysroot}: make it with "
          "tools/sysroot.sh ${cross_arch} RELEASE, RELEASE being the cross compiler's")
endif()
# The compiler and the root must come from one release: a newer compiler's
# programs need a C++ library that an older root lacks, and fail under qemu
# only. The root holds the C++ headers of the compiler it was made for.
execute_process(COMMAND ${VELTRIX_CROSS_CXX} -dumpversion OUTPUT_VARIABLE cross_gcc_version
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[0-9]+" cross_gcc_major ${cross_gcc_version})
file(READ ${sysroot}/.veltrix-sysroot sysroot_stamp)
if(NOT sysroot_stamp MATCHES "^[a-z]+ ${cross_arch} "
   OR NOT IS_DIRECTORY ${sysroot}/usr/include/c++/${cross_gcc_major})
  string(STRIP "${sysroot_stamp}" sysroot_stamp)
  message(FATAL_ERROR "The system root at ${sysroot} (${sysroot_stamp}) is not one for "
          "${VELTRIX_CROSS_TRIPLET}-g++ ${cross_gcc_major}: make it again with tools/sysroot.sh "
          "${cross_arch} RELEASE, RELEASE being the compiler's")
endif()
set(CMAKE_C_COMPILER ${VELTRIX_CROSS_CC})
set(CMAKE_CXX_COMPILER ${VELTRIX_CROSS_CXX})
# GCC's notes on 32-bit ARM that the passing of some arguments changed in
# GCC 7.1 concern code built with an older compiler, which nothing here links.
if(cross_cpu STREQUAL arm)
  string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
endif()

set(CMAKE_SYSROOT ${sysroot})
# Libraries, headers and CMake packages come from the root only; the build's
# own tools come from the host.
set(CMAKE_FIND_ROOT_PATH ${sysroot})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config (through which CMake's FindX11 and others ask) reads the root's
# .pc files and prefixes their paths with the root.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${sysroot})
set(ENV{PKG_CONFIG_LIBDIR}
    ${sysroot}/usr/lib/${VELTRIX_CROSS_TRIPLET}/pkgconfig:${sysroot}/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The libraries that the linked ones need in turn (libSDL2 needs libX11 ...)
# are looked up in the root, not in the host's /usr/lib.
foreach(dir lib/${VELTRIX_CROSS_TRIPLET} usr/lib/${VELTRIX_CROSS_TRIPLET})
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,-rpath-link,${sysroot}/${dir}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS_INIT " -Wl,-rpath-link,${sysroot}/${dir}")
endforeach()

# ctest, and gtest_discover_tests when it lists the tests, run the programs
# under qemu, whose dynamic loader and libraries come from the root. qemu
# names the 32-bit ARM processor "arm", as the triplet does.
find_program(VELTRIX_CROSS_QEMU qemu-${cross_cpu}-static)
if(VELTRIX_CROSS_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRIX_CROSS_QEMU} -L ${sysroot})
endif()
