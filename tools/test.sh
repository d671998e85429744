#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, suite by
# suite: the Windows build's unit tests under Wine; the unit tests of the
# builds for other processors (arm64, armhf, riscv64) under qemu and their
# packages through lintian, each built in the Debian release that
# tools/sysroot.sh names for it; the unit tests and the end-to-end tests of
# the real program in its own X server, of the Windows exe and installer
# under Wine and of the other processors' programs under qemu; then the unit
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

# The suites, in order. The Windows build and the cross builds come first:
# the end-to-end tests of the default build run the Windows exe and installer
# and the cross builds' programs too. A suite named RELEASE-PRESET runs the
# preset's tests in the Debian root of that release. A cross build's suite is
# named after its architecture, and runs where the compiler of its release is
# (tools/sysroot.sh --list: ARCH TRIPLET RELEASE): here when this machine
# runs that release, otherwise in the Debian root of that release.
cross_table="$(tools/sysroot.sh --list)"
mapfile -t cross_suites < <(awk '{ print $1 }' <<<"$cross_table")
all_suites=(windows "${cross_suites[@]}" default sanitize clang trixie-default forky-default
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
this_release="${this_root:-$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)}"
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
    if [[ "$preset" == default ]]; then
      suite "$release-$preset" "$(cross_builds "$release")"
    else
      suite "$release-$preset"
    fi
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

# release_of ARCH: the release whose compiler builds that architecture.
release_of() {
  awk -v arch="$1" '$1 == arch { print $3 }' <<<"$cross_table"
}

# cross_builds RELEASE: the setting that names the cross trees built with
# that release's compiler, whose programs the end-to-end smoke tests run.
cross_builds() {
  local trees=() arch release
  while read -r arch _ release; do
    if [[ "$release" == "$1" && -f "build/$arch/CMakeCache.txt" ]]; then
      trees+=("$PWD/build/$arch")
    fi
  done <<<"$cross_table"
  (
    IFS=';'
    echo "-DVELTRIX_CROSS_BUILDS=${trees[*]}"
  )
}

# cross_suite ARCH: the suite of that architecture's preset, over its system
# root of its release (made once), here or in the Debian root of that
# release.
cross_suite() {
  local arch="$1" release
  release="$(release_of "$arch")"
  if [[ "$this_release" == "$release" ]]; then
    if tools/sysroot.sh "$arch" "$release"; then
      suite "$arch"
    else
      echo "=== suite $arch: FAILED (its $release system root could not be made)"
      failed+=("$arch")
    fi
    return
  fi
  echo "=== suite $arch ($release)"
  if [[ "$(id -u)" != 0 ]]; then
    echo "=== suite $arch ($release): skipped, the Debian roots are made and entered as root"
    skipped+=("$arch ($release)")
  elif tools/debian-root.sh "$release" &&
    tools/in-root.sh "build/root-$release" tools/test.sh --suite "$arch"; then
    echo "=== suite $arch ($release): passed"
  else
    echo "=== suite $arch ($release): FAILED"
    failed+=("$arch ($release)")
  fi
}

for name in "${chosen[@]}"; do
  # A root's own suites alone run in it, and the cross builds of its
  # release: the others' trees belong to the host.
  if [[ -n "$this_root" && "$name" != "$this_root"-* &&
    "$(release_of "$name")" != "$this_root" ]]; then
    echo "=== suite $name: not run in the $this_root root, only its own suites are"
    failed+=("$name")
    continue
  fi
  case "$name" in
    windows) suite windows --target package ;;
    default)
      suite default -DVELTRIX_WINDOWS_BUILD="$PWD/build/windows" "$(cross_builds "$this_release")"
      ;;
    sanitize) suite sanitize ;;
    clang) suite clang ;;
    *-*) root_suite "${name%%-*}" "${name#*-}" ;;
    *) cross_suite "$name" ;;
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
