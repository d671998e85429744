#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, suite by
# suite: the Windows build's unit tests under Wine; the arm64 build's unit
# tests under qemu and its package through lintian; the unit tests and the
# end-to-end tests of the real program in its own X server, of the Windows exe
# and installer under Wine and of the arm64 program under qemu; then the unit
# tests and the end-to-end tests again against a program built with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the Linux tests with
# the program and the tests built by Clang; then the Linux tests once more in
# a Debian 13 root and in a Debian testing root (tools/debian-root.sh), on
# those releases' compilers, SDL, Mesa and tools, without and with the
# sanitizers. Every suite runs, whatever failed before it; the end names the
# suites that failed, and the script fails if any did.
#   tools/test.sh                   every suite
#   tools/test.sh --suite NAME...   those suites alone, by the names below
set -euo pipefail
cd "$(dirname "$0")/.."

# The suites, in order. The Windows and arm64 builds come first: the
# end-to-end tests of the default build run the Windows exe and installer and
# the arm64 program too. A suite named RELEASE-PRESET runs the preset's tests
# in the Debian root of that release.
all_suites=(windows arm64 default sanitize clang trixie-default forky-default
  trixie-sanitize forky-sanitize)
chosen=()
while (($# > 0)); do
  if [[ "$1" != --suite || $# -lt 2 ]]; then
    echo "usage: tools/test.sh [--suite NAME]... (NAME one of: ${all_suites[*]})" >&2
    exit 2
  fi
  if [[ " ${all_suites[*]} " != *" $2 "* ]]; then
    echo "test.sh: no suite '$2' (one of: ${all_suites[*]})" >&2
    exit 2
  fi
  chosen+=("$2")
  shift 2
done
if ((${#chosen[@]} == 0)); then
  chosen=("${all_suites[@]}")
fi

# Inside a Debian root its stamp names the release, and what the root holds
# is all there is: nothing is installed.
this_root=""
if [[ -f /.veltrix-root ]]; then
  this_root="$(cut -d ' ' -f 1 /.veltrix-root)"
else
  tools/install-deps.sh --tests
fi
jobs="$(nproc)"
failed=()
skipped=()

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

# root_suite RELEASE PRESET: runs the suite of the preset RELEASE-PRESET in
# the Debian root of that release, made first if need be; a failure names
# the release and the preset. Entering a root needs root: for another user
# the suite is skipped and said to be.
root_suite() {
  local release="$1" preset="$2"
  if [[ "$this_root" == "$release" ]]; then
    suite "$release-$preset"
    return
  fi
  echo "=== suite $release $preset"
  if [[ "$(id -u)" != 0 ]]; then
    echo "=== suite $release $preset: skipped, the Debian roots are made and entered as root"
    skipped+=("$release $preset")
  elif tools/debian-root.sh "$release" &&
    tools/in-root.sh "build/root-$release" tools/test.sh --suite "$release-$preset"; then
    echo "=== suite $release $preset: passed"
  else
    echo "=== suite $release $preset: FAILED"
    failed+=("$release $preset")
  fi
}

for name in "${chosen[@]}"; do
  # A root's own suites alone run in it: the others' trees belong to the host.
  if [[ -n "$this_root" && "$name" != "$this_root"-* ]]; then
    echo "=== suite $name: not run in the $this_root root, only its own suites are"
    failed+=("$name")
    continue
  fi
  case "$name" in
    windows) suite windows --target package ;;
    # The arm64 tree builds against a Debian arm64 system root, made once.
    arm64)
      if tools/arm64-sysroot.sh; then
        suite arm64
      else
        failed+=(arm64)
      fi
      ;;
    default)
      suite default -DVELTRIX_WINDOWS_BUILD="$PWD/build/windows" \
        -DVELTRIX_ARM64_BUILD="$PWD/build/arm64"
      ;;
    sanitize) suite sanitize ;;
    clang) suite clang ;;
    *-*) root_suite "${name%%-*}" "${name#*-}" ;;
  esac
done

# list NAME...: the names joined with commas.
list() {
  local joined="$1" name
  shift
  for name in "$@"; do
    joined+=", $name"
  done
  echo "$joined"
}
if ((${#skipped[@]} > 0)); then
  echo "Skipped suites: $(list "${skipped[@]}")" >&2
fi
if ((${#failed[@]} > 0)); then
  echo "Failed suites: $(list "${failed[@]}")" >&2
  exit 1
fi
if ((${#skipped[@]} > 0)); then
  echo "Every suite that ran passed."
else
  echo "Every suite passed."
fi
