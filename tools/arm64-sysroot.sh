#!/usr/bin/env bash
# Makes the Debian 12 arm64 system root that the arm64 build compiles against
# and that qemu runs its programs in: build/sysroot-arm64 (or DIR), once per
# tree. Nothing of the host changes; only mmdebstrap's downloads need the
# network (and mmdebstrap; tools/install-deps.sh --tests installs it).
#   tools/arm64-sysroot.sh [DIR]
# A finished root is kept as long as it holds the packages listed below; a
# root left unfinished or made from another list is made afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
sysroot="${1:-build/sysroot-arm64}"

# The headers and libraries that the program and its tests build against, and
# what the program loads at run time under qemu: Mesa's software OpenGL and
# the X11 client libraries (dependencies of the -dev packages). Their own
# dependencies come along.
packages=(libc6-dev libstdc++-12-dev libsdl2-dev libx11-dev libgl-dev libglu1-mesa-dev
  libgtest-dev libgl1-mesa-dri libglx-mesa0)
stamp="$sysroot/.veltrix-sysroot"
wanted="bookworm arm64 ${packages[*]}"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$wanted" ]]; then
  exit 0
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "making the arm64 sysroot needs mmdebstrap (tools/install-deps.sh --tests installs it)" >&2
  exit 1
fi

rm -rf "$sysroot"
mkdir -p "$(dirname "$sysroot")"
include="$(IFS=,; echo "${packages[*]}")"
# The extract variant only unpacks the packages: no maintainer script of a
# foreign architecture runs. The downloaded packages stay until their control
# files have been read below.
mmdebstrap --quiet --arch=arm64 --variant=extract --include="$include" \
  --skip=cleanup/apt/cache bookworm "$sysroot"

# Some development links are absolute (libm.so -> /lib/aarch64-linux-gnu/
# libm.so.6): inside the root they must lead to the root's library, not to a
# path of the host.
while IFS= read -r -d '' link; do
  ln -sfr "$sysroot$(readlink "$link")" "$link"
done < <(find "$sysroot/lib" "$sysroot/usr/lib" -type l -lname '/*' -print0)

# dpkg-shlibdeps works out the package's dependencies from the shlibs and
# symbols files of the libraries that the program links. Those files are in
# the packages' control parts, which extracting leaves out: they are joined
# into the root's DEBIAN/, where dpkg-shlibdeps looks for them beside a
# library that it finds under a folder of the build's (the packaging passes
# the root's library folders).
archives="$sysroot/var/cache/apt/archives"
control="$(mktemp -d)"
trap 'rm -rf "$control"' EXIT
mkdir -p "$sysroot/DEBIAN"
: >"$sysroot/DEBIAN/shlibs"
: >"$sysroot/DEBIAN/symbols"
for deb in "$archives"/*.deb; do
  rm -rf "${control:?}"/*
  dpkg-deb --control "$deb" "$control"
  for file in shlibs symbols; do
    if [[ -f "$control/$file" ]]; then
      cat "$control/$file" >>"$sysroot/DEBIAN/$file"
    fi
  done
done
rm -f "$archives"/*.deb

echo "$wanted" >"$stamp"
