#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, suite by
# suite: the Windows build's unit tests under Wine; the arm64 build's unit
# tests under qemu and its package through lintian; the unit tests and the
# end-to-end tests of the real program in its own X server, of the Windows exe
# and installer under Wine and of the arm64 program under qemu; then the unit
# tests and the end-to-end tests again against a program built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Every suite runs, whatever
# failed before it; the end names the suites that failed, and the script fails
# if any did.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --tests
jobs="$(nproc)"
failed=()

# build_targets PRESET [TARGET]...: builds each target in the preset's tree.
build_targets() {
  local preset="$1" target
  shift
  for target in "$@"; do
    cmake --build --preset "$preset" -j "$jobs" --target "$target" || return 1
  done
}

# suite PRESET [-DNAME=VALUE]... [--target TARGET]...
# Configures the preset's tree (with the -D settings given), builds it, builds
# the extra targets given, and runs its tests; a failed step ends the suite,
# which is noted, and the next suite runs.
suite() {
  local preset="$1"
  shift
  local settings=() targets=()
  while (($# > 0)); do
    if [[ "$1" == --target ]]; then
      targets+=("$2")
      shift 2
    else
      settings+=("$1")
      shift
    fi
  done
  echo "=== suite $preset"
  # The steps run as the condition of the if, where a failure does not end
  # the script.
  if cmake --preset "$preset" "${settings[@]}" &&
    cmake --build --preset "$preset" -j "$jobs" &&
    build_targets "$preset" "${targets[@]}" &&
    ctest --preset "$preset" -j "$jobs"; then
    echo "=== suite $preset: passed"
  else
    echo "=== suite $preset: FAILED"
    failed+=("$preset")
  fi
}

# The suites, in order, one a line. The Windows and arm64 builds come first:
# the end-to-end tests of the default build run the Windows exe and installer
# and the arm64 program too.
suite windows --target package
# The arm64 tree builds against a Debian arm64 system root, made once.
if tools/arm64-sysroot.sh; then
  suite arm64
else
  failed+=(arm64)
fi
suite default -DVELTRIX_WINDOWS_BUILD="$PWD/build/windows" -DVELTRIX_ARM64_BUILD="$PWD/build/arm64"
suite sanitize

if ((${#failed[@]} > 0)); then
  echo "Failed suites: ${failed[*]}" >&2
  exit 1
fi
echo "Every suite passed."
