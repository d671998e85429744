# Cross-compiling Veltrix for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64, mingw-w64-x86-64-dev). The programs it builds run
# here under Wine (wine64), which is also how ctest runs the Windows tests.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELTRIX_MINGW_PREFIX x86_64-w64-mingw32)
# The compilers of the POSIX thread model: the C++ library's std::mutex and
# std::thread, which GoogleTest needs, exist only there.
find_program(VELTRIX_MINGW_CC ${VELTRIX_MINGW_PREFIX}-gcc-posix)
find_program(VELTRIX_MINGW_CXX ${VELTRIX_MINGW_PREFIX}-g++-posix)
if(NOT VELTRIX_MINGW_CC OR NOT VELTRIX_MINGW_CXX OR NOT EXISTS /usr/${VELTRIX_MINGW_PREFIX}/include/windows.h)
  message(FATAL_ERROR "The Windows build needs MinGW-w64: ${VELTRIX_MINGW_PREFIX}-g++-posix "
          "and the Windows headers (Debian packages g++-mingw-w64-x86-64 and "
          "mingw-w64-x86-64-dev; tools/install-deps.sh --tests installs them)")
endif()
set(CMAKE_C_COMPILER ${VELTRIX_MINGW_CC})
set(CMAKE_CXX_COMPILER ${VELTRIX_MINGW_CXX})
set(CMAKE_RC_COMPILER ${VELTRIX_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${VELTRIX_MINGW_PREFIX}-objdump)

# Libraries and headers come from the MinGW sysroot only; the build's own
# tools come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELTRIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes (libgcc, libstdc++, winpthread) are linked into each
# exe, so that it runs with Windows' own DLLs alone.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
