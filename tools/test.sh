#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the Windows
# build's unit tests under Wine, the unit tests and the end-to-end tests of the
# real program in its own X server, and of the Windows exe and installer under
# Wine, then the unit tests and the end-to-end tests again against a program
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

cmake --preset default -DVELTRIX_WINDOWS_BUILD="$PWD/build/windows"
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
ctest --preset sanitize -j "$jobs"
