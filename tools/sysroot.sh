#!/usr/bin/env bash
# Makes the Debian system root of another architecture that a cross build
# compiles against and that qemu runs its programs in: build/sysroot-ARCH of
# this checkout (or DIR), of the Debian release RELEASE. Nothing of the host
# changes; only mmdebstrap's downloads need the network (and mmdebstrap;
# tools/install-deps.sh --tests installs it). Root is not needed.
#   tools/sysroot.sh ARCH RELEASE [DIR]   e.g. tools/sysroot.sh armhf bookworm
#   tools/sysroot.sh --list               the table below: ARCH TRIPLET RELEASE
# The root holds the C++ headers of the cross compiler found here
# (TRIPLET-g++), so the compiler and the root must be of one release: on a
# Debian 12 host, bookworm; a root of another release is made and used inside
# a Debian root of that release (tools/debian-root.sh). A finished root is
# kept as long as it holds the packages listed; one made from another list
# is made afresh. DIR must not exist yet, or be empty, or be a root that this
# script made.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"

# The architectures that the project builds for besides amd64, one a line:
# the Debian architecture (the preset's name), the GNU triplet of its cross
# compiler (crossbuild-essential-ARCH), the release whose compiler and root
# the test command builds it with (the oldest supported release that has the
# architecture), and packages that this architecture needs beyond the shared
# ones below ("-" for none).
architectures='
arm64   aarch64-linux-gnu   bookworm -
armhf   arm-linux-gnueabihf bookworm -
riscv64 riscv64-linux-gnu   trixie   -
'
# The headers and libraries that the program and its tests build against, and
# what the program loads at run time under qemu: Mesa's software OpenGL and
# the X11 client libraries (dependencies of the -dev packages). Their own
# dependencies come along. The C++ library's headers are those of the
# compiler's version, added below.
shared=(libc6-dev libsdl2-dev libx11-dev libx11-xcb-dev libgl-dev libglu1-mesa-dev libgtest-dev
  libgl1-mesa-dri libglx-mesa0)

usage="usage: tools/sysroot.sh ARCH RELEASE [DIR] | --list (ARCH one of:\
$(awk 'NF { printf " %s", $1 }' <<<"$architectures"))"
if [[ "${1:-}" == --list && $# == 1 ]]; then
  awk 'NF { print $1, $2, $3 }' <<<"$architectures"
  exit 0
fi
if (($# < 2 || $# > 3)) || [[ ! "$2" =~ ^[a-z]+$ ]]; then
  echo "$usage" >&2
  exit 2
fi
arch="$1" release="$2"
read -r _ triplet _ extra < <(awk -v arch="$arch" '$1 == arch' <<<"$architectures") || true
if [[ -z "${triplet:-}" ]]; then
  echo "$usage" >&2
  exit 2
fi
sysroot="$(realpath -m "${3:-$checkout/build/sysroot-$arch}")"

if ! gcc_version="$("$triplet-g++" -dumpversion 2>/dev/null)"; then
  echo "the $arch system root is made for its cross compiler, $triplet-g++, which is missing" \
    "(Debian package crossbuild-essential-$arch)" >&2
  exit 1
fi
packages=("${shared[@]}" "libstdc++-${gcc_version%%.*}-dev")
if [[ "$extra" != - ]]; then
  read -r -a more <<<"${extra//,/ }"
  packages+=("${more[@]}")
fi
stamp_name=.veltrix-sysroot
wanted="$release $arch ${packages[*]}"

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
  echo "making the $arch sysroot needs mmdebstrap (tools/install-deps.sh --tests installs it)" >&2
  exit 1
fi

# Made in a fresh folder beside DIR and moved into place once complete, so
# that an interrupted run leaves no half-made root behind.
mkdir -p "$(dirname "$sysroot")"
work="$(mktemp -d "$(dirname "$sysroot")/.sysroot-$arch.XXXXXX")"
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
if ! mmdebstrap --quiet --arch="$arch" --variant=extract --include="$include" \
  --skip=cleanup/apt/cache "$release" - |
  tar --extract --directory="$new" --no-same-owner --exclude='./dev/*'; then
  echo "no $release $arch system root for $triplet-g++ $gcc_version: a release whose" \
    "compiler is another makes its roots in a Debian root of its own" >&2
  exit 1
fi

# From Debian 13 on, the packages hold their programs and libraries under
# /usr alone, and the links /lib -> usr/lib and the others are made by a
# package's script, which extracting does not run: they are made here, so
# that the dynamic loader's path (/lib/ld-linux-...) leads to it.
for dir in bin sbin lib lib32 lib64 libx32; do
  if [[ -d "$new/usr/$dir" && ! -e "$new/$dir" && ! -L "$new/$dir" ]]; then
    ln -s "usr/$dir" "$new/$dir"
  fi
done

# Some development links are absolute (libm.so -> /lib/aarch64-linux-gnu/
# libm.so.6): inside the root they must lead to the root's library, not to a
# path of the host.
library_dirs=("$new/usr/lib")
if [[ ! -L "$new/lib" ]]; then
  library_dirs+=("$new/lib")
fi
while IFS= read -r -d '' link; do
  ln -sfr "$new$(readlink "$link")" "$link"
done < <(find "${library_dirs[@]}" -type l -lname '/*' -print0)

# dpkg-shlibdeps works out the package's dependencies from the shlibs and
# symbols files of the libraries that the program links. Those files are in
# the packages' control parts, which extracting leaves out: they are joined
# into the root's DEBIAN/, where dpkg-shlibdeps looks for them beside a
# library that it finds under a folder of the build's (the packaging passes
# the root's library folders), and where the packaging tests look up the
# package of each library.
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
