#!/usr/bin/env bash
# Makes the Debian 12 arm64 system root that the arm64 build compiles against
# and that qemu runs its programs in: build/sysroot-arm64 of this checkout
# (or DIR), once per tree. Nothing of the host changes; only mmdebstrap's
# downloads need the network (and mmdebstrap; tools/install-deps.sh --tests
# installs it). Root is not needed.
#   tools/arm64-sysroot.sh [DIR]
# A finished root is kept as long as it holds the packages listed below; one
# made from another list is made afresh. DIR must not exist yet, or be empty,
# or be a root that this script made.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"
sysroot="$(realpath -m "${1:-$checkout/build/sysroot-arm64}")"

# The headers and libraries that the program and its tests build against, and
# what the program loads at run time under qemu: Mesa's software OpenGL and
# the X11 client libraries (dependencies of the -dev packages). Their own
# dependencies come along.
packages=(libc6-dev libstdc++-12-dev libsdl2-dev libx11-dev libx11-xcb-dev libgl-dev
  libglu1-mesa-dev libgtest-dev libgl1-mesa-dri libglx-mesa0)
stamp_name=.veltrix-sysroot
wanted="bookworm arm64 ${packages[*]}"

if [[ -f "$sysroot/$stamp_name" && "$(cat "$sysroot/$stamp_name")" == "$wanted" ]]; then
  exit 0
fi
# Only a root of ours is ever replaced: a folder named by mistake is left as
# it is.
if [[ -d "$sysroot" && ! -f "$sysroot/$stamp_name" && -n "$(ls -A "$sysroot")" ]]; then
  echo "$sysroot is not empty and is no system root made by $0: name another folder" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "making the arm64 sysroot needs mmdebstrap (tools/install-deps.sh --tests installs it)" >&2
  exit 1
fi

# Made in a fresh folder beside DIR and moved into place once complete, so
# that an interrupted run leaves no half-made root behind.
mkdir -p "$(dirname "$sysroot")"
work="$(mktemp -d "$(dirname "$sysroot")/.sysroot-arm64.XXXXXX")"
trap 'rm -rf "$work"' EXIT
new="$work/root"
mkdir "$new"
include="$(IFS=,; echo "${packages[*]}")"
# The extract variant only unpacks the packages: no maintainer script of a
# foreign architecture runs. The downloaded packages stay until their control
# files have been read below. mmdebstrap hands the root over as a tar, which
# is unpacked here as the user who runs the script (mmdebstrap itself works
# as another user when it is not run as root), without the device nodes
# that only root can make and that nothing here uses.
mmdebstrap --quiet --arch=arm64 --variant=extract --include="$include" \
  --skip=cleanup/apt/cache bookworm - |
  tar --extract --directory="$new" --no-same-owner --exclude='./dev/*'

# Some development links are absolute (libm.so -> /lib/aarch64-linux-gnu/
# libm.so.6): inside the root they must lead to the root's library, not to a
# path of the host.
while IFS= read -r -d '' link; do
  ln -sfr "$new$(readlink "$link")" "$link"
done < <(find "$new/lib" "$new/usr/lib" -type l -lname '/*' -print0)

# dpkg-shlibdeps works out the package's dependencies from the shlibs and
# symbols files of the libraries that the program links. Those files are in
# the packages' control parts, which extracting leaves out: they are joined
# into the root's DEBIAN/, where dpkg-shlibdeps looks for them beside a
# library that it finds under a folder of the build's (the packaging passes
# the root's library folders).
archives="$new/var/cache/apt/archives"
control="$work/control"
mkdir -p "$new/DEBIAN"
: >"$new/DEBIAN/shlibs"
: >"$new/DEBIAN/symbols"
for deb in "$archives"/*.deb; do
  rm -rf "$control"
  dpkg-deb --control "$deb" "$control"
  for file in shlibs symbols; do
    if [[ -f "$control/$file" ]]; then
      cat "$control/$file" >>"$new/DEBIAN/$file"
    fi
  done
done
rm -f "$archives"/*.deb
echo "$wanted" >"$new/$stamp_name"

rm -rf "$sysroot"
mv "$new" "$sysroot"
