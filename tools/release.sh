#!/usr/bin/env bash
# Makes a release of Veltrix from the commit of this checkout, whose tree
# must be clean (no change and no new file that git sees): every package of
# the project in one folder named for the version, with their SHA-256 sums,
# and nothing else.
#   tools/release.sh [--work DIR] [OUTPUT]
# makes OUTPUT/veltrix-VERSION (OUTPUT is build/release by default):
#   veltrix_VERSION_ARCH.deb    the Debian package of each architecture below
#   veltrix-VERSION-win64.zip   the Windows exe and its texts
#   veltrix-VERSION-win64.exe   the Windows installer
#   SHA256SUMS                  their sums, as `sha256sum -c SHA256SUMS` reads them
# A folder of that name is replaced. The packages are built in a clone of the
# commit in DIR (build/release-work by default), in fresh trees of its own,
# so that nothing of this checkout's trees or settings gets in; DIR is kept,
# and a release of the same commit again builds only what it must. Each
# package is reproducible, so the folder is too: the same commit makes the
# same bytes in any folder and at any time. The packages date their files by
# SOURCE_DATE_EPOCH where it is set, and otherwise by the commit's time.
# What is missing to build them is installed first (tools/install-deps.sh
# --tests: the cross compilers, MinGW-w64 and NSIS), and each cross build's
# system root is made in this checkout (once; it is kept) and shared with
# the clone. Each package is built with the tools of its release, as the test
# command builds it: here when this machine runs that release, otherwise in
# the Debian root of that release (tools/debian-root.sh, made once), which
# needs root and sees this checkout and /tmp alone, where DIR must then lie.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"

# The Debian packages of a release, one line per architecture: the
# architecture, the Debian release whose tools build it, the configure
# preset that builds its program and the package preset that makes its .deb.
# The amd64 package and the Windows ones are built on Debian 12, the oldest
# release supported, so that the .deb installs on every one; the cross
# builds are those of the table of tools/sysroot.sh, each with the release
# the table names and the presets of its name.
oldest_release=bookworm
debian_packages=("amd64 $oldest_release program deb")
while read -r arch _ release; do
  debian_packages+=("$arch $release $arch $arch")
done < <("$checkout/tools/sysroot.sh" --list)
if [[ -f /.veltrix-root ]]; then
  this_release="$(cut -d ' ' -f 1 /.veltrix-root)"
else
  this_release="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')"
fi

work="$checkout/build/release-work"
output="$checkout/build/release"
usage="usage: tools/release.sh [--work DIR] [OUTPUT]"
while (($# > 0)); do
  case "$1" in
    --work)
      (($# >= 2)) || { echo "$usage" >&2 && exit 2; }
      work="$(realpath -m "$2")"
      shift 2
      ;;
    -*) echo "$usage" >&2 && exit 2 ;;
    *)
      (($# == 1)) || { echo "$usage" >&2 && exit 2; }
      output="$(realpath -m "$1")"
      shift
      ;;
  esac
done
# The folders given are taken from where the script was started.
cd "$checkout"

if ! commit="$(git rev-parse --verify --quiet HEAD)"; then
  echo "release.sh: $checkout is no git checkout with a commit: a release is made from one" >&2
  exit 1
fi
dirty="$(git status --porcelain --untracked-files=normal)"
if [[ -n "$dirty" ]]; then
  echo "release.sh: the tree has changes that are not committed; a release is made from a" \
    "commit alone. Commit or remove them:" >&2
  echo "$dirty" >&2
  exit 1
fi
version="$(sed -n 's/^project(Veltrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
if [[ -z "$version" ]]; then
  echo "release.sh: CMakeLists.txt names no project version" >&2
  exit 1
fi

if [[ ! -f /.veltrix-root ]]; then
  tools/install-deps.sh --tests
fi
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# Every package takes its date from the commit unless the environment names
# one; said here once, so that a build in a root, which may not reach the
# clone's git objects, dates its package the same.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct "$commit")}"

# The clone of the commit, made afresh for another commit. Only a work
# folder of this script's (its stamp says so) is ever replaced, and an
# output folder that holds a release: a folder named by mistake is left as
# it is.
# A build in a root sees this checkout and /tmp alone.
for line in "${debian_packages[@]}"; do
  read -r _ release _ <<<"$line"
  if [[ "$release" != "$this_release" && "$work/" != "$checkout"/* && "$work/" != /tmp/* ]]; then
    echo "release.sh: packages of $release are built in its Debian root, which sees only" \
      "$checkout and /tmp: name a work folder in one of them" >&2
    exit 1
  fi
done
stamp="$work/.veltrix-release-work"
folder="$output/veltrix-$version"
if [[ -d "$work" && ! -f "$stamp" && -n "$(ls -A "$work")" ]]; then
  echo "release.sh: $work is not empty and is no work folder of this script's: name another" >&2
  exit 1
fi
if [[ -d "$folder" && ! -f "$folder/SHA256SUMS" && -n "$(ls -A "$folder")" ]]; then
  echo "release.sh: $folder is not empty and holds no release: name another output folder" >&2
  exit 1
fi
source="$work/source"
if [[ "$(git -C "$source" rev-parse --verify --quiet HEAD 2>/dev/null)" != "$commit" ]] ||
  [[ -n "$(git -C "$source" status --porcelain --untracked-files=normal)" ]]; then
  rm -rf "$work"
  mkdir -p "$work"
  touch "$stamp"
  git clone --quiet --shared --no-checkout "$checkout" "$source"
  git -C "$source" checkout --quiet --detach "$commit"
fi
logs="$work/logs"
mkdir -p "$logs" "$source/build"

# in_release RELEASE COMMAND...: runs the command with the tools of that
# release, here or in its Debian root, in the current folder, with the
# build's parallel level and date.
in_release() {
  local release="$1"
  shift
  if [[ "$release" == "$this_release" ]]; then
    "$@"
  else
    "$checkout/tools/debian-root.sh" "$release" &&
      "$checkout/tools/in-root.sh" "$checkout/build/root-$release" env \
        CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL" \
        SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" "$@"
  fi
}

# step NAME RELEASE COMMAND...: runs the command in the clone with the tools
# of that release, its output in a log of its own, which is shown in part
# when it fails.
step() {
  local name="$1" release="$2"
  shift 2
  echo "release.sh: $name ($release)"
  if ! (cd "$source" && in_release "$release" "$@") >"$logs/$name.log" 2>&1; then
    echo "release.sh: $name failed ($logs/$name.log):" >&2
    tail -n 30 "$logs/$name.log" >&2
    exit 1
  fi
}

packages=()
for line in "${debian_packages[@]}"; do
  read -r arch release configure package <<<"$line"
  if [[ "$configure" == "$arch" ]]; then
    if ! in_release "$release" tools/sysroot.sh "$arch" "$release"; then
      echo "release.sh: the $arch system root of $release could not be made" >&2
      exit 1
    fi
    # The clone's trees find their roots where the checkout's do.
    for root in build/sysroot-*; do
      [[ -d "$root" ]] && ln -sfn "$checkout/$root" "$source/$root"
    done
  fi
  step "$arch-configure" "$release" cmake --preset "$configure" -DBUILD_TESTING=OFF
  step "$arch-build" "$release" cmake --build --preset "$configure"
  step "$arch-package" "$release" cpack --preset "$package"
  packages+=("$source/build/$configure/veltrix_${version}_$arch.deb")
done
step windows-configure "$oldest_release" cmake --preset windows -DBUILD_TESTING=OFF
step windows-package "$oldest_release" cmake --build --preset windows --target package
packages+=("$source/build/windows/veltrix-$version-win64.zip"
  "$source/build/windows/veltrix-$version-win64.exe")

# The folder is assembled beside its place and put there whole, so that a
# failed release leaves none.
partial="$output/.veltrix-$version.partial"
rm -rf "$partial"
mkdir -p "$partial"
for made in "${packages[@]}"; do
  if [[ ! -f "$made" ]]; then
    echo "release.sh: the build made no $(basename "$made")" >&2
    exit 1
  fi
  cp "$made" "$partial/"
done
(cd "$partial" && export LC_ALL=C && sha256sum -- * >SHA256SUMS)
rm -rf "$folder"
mv "$partial" "$folder"
echo "release.sh: Veltrix $version, from $commit, in $folder:"
(cd "$folder" && ls -l)
