#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, suite by
# suite: each release's package list against its archive; the Windows build's
# unit tests under Wine; the unit tests of the builds for other processors
# (arm64, armhf, riscv64) under qemu and their packages through lintian; the
# unit tests and the end-to-end tests of the real program in its own X
# server, of the Windows exe and installer under Wine and of the other
# processors' programs under qemu; then the unit tests and the
# end-to-end tests again against a program built with AddressSanitizer and
# UndefinedBehaviorSanitizer; then the Linux tests with the program and the
# tests built by Clang; then the Linux tests once more on Debian 13 and on
# Debian testing, on those releases' compilers, SDL, Mesa and tools,
# without and with the sanitizers. Every suite runs, whatever failed before
# it; each ends with a line that says passed or FAILED and its release, the
# end names the suites that failed, and the script fails if any did.
#   tools/test.sh                   every suite
#   tools/test.sh --suite NAME...   those suites alone, by the names below
set -euo pipefail
cd "$(dirname "$0")/.."

# The suites, in order. The Windows and cross builds come before the default
# suites: their end-to-end tests run the Windows exe and installer and the
# programs of the cross builds of their release too. A suite named
# RELEASE-PRESET runs the preset's tests, and RELEASE-packages checks that
# release's list (tools/install-deps.sh --check). A cross build's suite is
# named after its architecture (tools/sysroot.sh --list: ARCH TRIPLET
# RELEASE).
cross_table="$(tools/sysroot.sh --list)"
mapfile -t cross_suites < <(awk '{ print $1 }' <<<"$cross_table")
all_suites=(bookworm-packages trixie-packages forky-packages windows "${cross_suites[@]}" default
  sanitize clang trixie-default forky-default trixie-sanitize forky-sanitize)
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

# release_of NAME: the Debian release that the suite belongs to. A suite
# named RELEASE-… belongs to that release; a cross build's, to the release
# of its compiler and system root in the table; the others, whose Wine and
# Clang are Debian 12's, to Debian 12. A suite runs on this host when the
# host is of its release, and otherwise in a root of its release
# (tools/debian-root.sh), so that every host gives the same verdict.
release_of() {
  local cross
  cross="$(awk -v arch="$1" '$1 == arch { print $3 }' <<<"$cross_table")"
  case "$1" in
    *-*) echo "${1%%-*}" ;;
    *) echo "${cross:-bookworm}" ;;
  esac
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

# Inside a Debian root its stamp names the release, and what the root holds
# is all there is: nothing is installed. A host installs what its release's
# suites need and what making the other roots needs; where that fails, the
# suites say what is missing, and those of the roots run all the same.
in_root=false
failed=()
skipped=()
if [[ -f /.veltrix-root ]]; then
  in_root=true
  host_release="$(cut -d ' ' -f 1 /.veltrix-root)"
else
  host_release="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null | tr -d '"' || true)"
  if command -v apt-get >/dev/null && ! tools/install-deps.sh --tests; then
    echo "=== the packages of this ${host_release:-unnamed} host: FAILED to install"
    failed+=("the packages of this host")
  fi
fi
jobs="$(nproc)"

# build_targets PRESET [TARGET]...: builds each target in the preset's tree.
build_targets() {
  local preset="$1" target
  shift
  for target in "$@"; do
    cmake --build --preset "$preset" -j "$jobs" --target "$target" || return 1
  done
}

# preset_suite PRESET [-DNAME=VALUE]... [--target TARGET]...
# Configures the preset's tree (with the -D settings given), builds it,
# builds the extra targets given, and runs its tests; fails at the first step
# that fails.
preset_suite() {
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
  cmake --preset "$preset" "${settings[@]}" &&
    cmake --build --preset "$preset" -j "$jobs" &&
    build_targets "$preset" "${targets[@]}" &&
    ctest --preset "$preset" -j "$jobs"
}

# run_here NAME RELEASE: the steps of the suite, on this host (or in this
# root), which is of the suite's release.
run_here() {
  local name="$1" release="$2"
  case "$name" in
    *-packages) tools/install-deps.sh --tests --check ;;
    windows) preset_suite windows --target package ;;
    default)
      preset_suite default -DVELTRIX_WINDOWS_BUILD="$PWD/build/windows" \
        "$(cross_builds "$release")"
      ;;
    *-default) preset_suite "$name" "$(cross_builds "$release")" ;;
    *)
      # A cross tree builds against a system root of its architecture and
      # release, made once.
      if [[ " ${cross_suites[*]} " == *" $name "* ]]; then
        tools/sysroot.sh "$name" "$release" && preset_suite "$name"
      else
        preset_suite "$name"
      fi
      ;;
  esac
}

# run_in_root NAME RELEASE: the suite in the Debian root of its release, made
# first if need be.
run_in_root() {
  local name="$1" release="$2"
  tools/debian-root.sh "$release" &&
    tools/in-root.sh "build/root-$release" tools/test.sh --suite "$name"
}

for name in "${chosen[@]}"; do
  release="$(release_of "$name")"
  where="$release"
  status=0
  if [[ "$release" == "$host_release" ]]; then
    echo "=== suite $name ($where)"
    # The steps run as the condition of the ||, where a failure does not
    # end the script.
    run_here "$name" "$release" || status=$?
  elif [[ "$in_root" == true ]]; then
    # A root's own suites alone run in it: the others' trees belong to the
    # host.
    echo "=== suite $name ($where): not run in the $host_release root, only its own suites are"
    status=1
  elif [[ "$(id -u)" != 0 ]]; then
    echo "=== suite $name ($where): skipped, the Debian roots are made and entered as root"
    skipped+=("$name")
    continue
  else
    where="$release, in build/root-$release"
    echo "=== suite $name ($where)"
    run_in_root "$name" "$release" || status=$?
  fi
  if ((status == 0)); then
    echo "=== suite $name ($where): passed"
  else
    echo "=== suite $name ($where): FAILED"
    failed+=("$name")
  fi
done

# In a root the status alone ends the run: the host's run sums up.
if [[ "$in_root" == true ]]; then
  if ((${#failed[@]} > 0)); then
    exit 1
  fi
  exit 0
fi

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
  echo "Failed: $(list "${failed[@]}")" >&2
  exit 1
fi
if ((${#skipped[@]} > 0)); then
  echo "Every suite that ran passed."
else
  echo "Every suite passed."
fi
