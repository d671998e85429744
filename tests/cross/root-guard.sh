#!/usr/bin/env bash
# A cross build refuses a system root that is not one for its compiler: a
# root of another architecture, and a root that holds the C++ headers of
# another version of the compiler (a root of another release, whose C++
# library the programs would miss under qemu only). Each case configures the
# project afresh in WORK_DIR against a root made to be wrong in that one way,
# from the stamp of the tree's own root, and expects the toolchain file to
# stop with its explanation.
#   root-guard.sh SOURCE_DIR WORK_DIR TOOLCHAIN_FILE TRIPLET SYSROOT
set -euo pipefail
source_dir="$1" work="$2" toolchain="$3" triplet="$4" sysroot="$5"
read -r release arch packages <"$sysroot/.veltrix-sysroot"
version="$("$triplet-g++" -dumpversion)"
version="${version%%.*}"

failed=0
# expect_refused NAME STAMP HEADERS_VERSION: a root with that stamp and the
# C++ headers of that compiler version.
expect_refused() {
  local name="$1" stamp="$2" headers="$3" root="$work/$1/root"
  rm -rf "${work:?}/$name"
  mkdir -p "$root/usr/include/c++/$headers"
  echo "$stamp" >"$root/.veltrix-sysroot"
  local output
  if output="$(cmake -S "$source_dir" -B "$work/$name/tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVELTRIX_CROSS_TRIPLET="$triplet" -DVELTRIX_CROSS_SYSROOT="$root" 2>&1)"; then
    echo "$name: the build configured against it" >&2
    failed=1
  elif [[ "$output" != *"is not one for $triplet-g++ $version"* ]]; then
    echo "$name: the build stopped without saying why the root is wrong:" >&2
    echo "$output" >&2
    failed=1
  fi
}
other_arch=armhf
if [[ "$arch" == armhf ]]; then
  other_arch=arm64
fi
expect_refused another_architecture "$release $other_arch $packages" "$version"
expect_refused another_compiler "$release $arch $packages" "$((version - 1))"
rm -rf "$work"
exit "$failed"
