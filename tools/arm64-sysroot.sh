#!/usr/bin/env bash
# Makes the arm64 system root of a Debian release that the arm64 build
# compiles against and that qemu runs its programs in: build/sysroot-arm64 of
# this checkout (or DIR), once per tree. The cross compiler and the root must
# come from one release (the root's C++ library must be the one the compiler
# builds for): the release this system runs, unless another is named.
# Nothing of the host changes; only mmdebstrap's downloads need the network
# (and mmdebstrap; tools/install-deps.sh --tests installs it). Root is not
# needed.
#   tools/arm64-sysroot.sh [RELEASE [DIR]]   RELEASE e.g. bookworm
# A finished root is kept as long as it holds the packages listed below, of
# that release; one made otherwise is made afresh. DIR must not exist yet, or
# be empty, or be a root that this script made.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"
release="${1:-$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')}"
if (($# > 2)) || [[ ! "$release" =~ ^[a-z]+$ ]]; then
  echo "usage: tools/arm64-sysroot.sh [RELEASE [DIR]] (RELEASE a Debian code name, e.g." \
    "bookworm; this system's by default)" >&2
  exit 2
fi
sysroot="$(realpath -m "${2:-$checkout/build/sysroot-arm64}")"
if ! compiler_version="$(aarch64-linux-gnu-g++ -dumpversion 2>/dev/null)"; then
  echo "the arm64 sysroot follows the cross compiler, aarch64-linux-gnu-g++, which is missing" \
    "(tools/install-deps.sh --tests installs it)" >&2
  exit 1
fi

# The headers and libraries that the program and its tests build against, and
# what the program loads at run time under qemu: Mesa's software OpenGL and
# the X11 client libraries (dependencies of the -dev packages). Their own
# dependencies come along. The C++ library is that of the cross compiler's
# version.
packages=(libc6-dev "libstdc++-${compiler_version%%.*}-dev" libsdl2-dev libx11-dev libx11-xcb-dev
  libgl-dev libglu1-mesa-dev libgtest-dev libgl1-mesa-dri libglx-mesa0)
stamp_name=.veltrix-sysroot
wanted="$release arm64 ${packages[*]}"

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
  --skip=cleanup/apt/cache "$release" - |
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
