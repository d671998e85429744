#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Windows
# build's unit tests under Wine, the arm64 build's unit tests under qemu, the
# unit tests and the end-to-end tests of the real program in its own X server,
# of the Windows exe and installer under Wine and of the arm64 program under
# qemu, then the unit tests and the end-to-end tests again against a program
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests
jobs="$(nproc)"

# The Windows build first: the end-to-end tests of the default build run its
# exe and its installer too.
cmake --preset windows
cmake --build --preset windows -j "$jobs"
cmake --build --preset windows -j "$jobs" --target package
ctest --preset windows -j "$jobs"

# The arm64 build: its unit tests under qemu and its package through lintian;
# the end-to-end tests of the default build run its program under qemu too.
tools/arm64-sysroot.sh
cmake --preset arm64
cmake --build --preset arm64 -j "$jobs"
ctest --preset arm64 -j "$jobs"

cmake --preset default -DVELTRIX_WINDOWS_BUILD="$PWD/build/windows" -DVELTRIX_ARM64_BUILD="$PWD/build/arm64"
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
