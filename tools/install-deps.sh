#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that Veltrix needs and that are missing.
#   tools/install-deps.sh                what building and running the program needs
#   tools/install-deps.sh --package      that, and what making the Debian package needs
#   tools/install-deps.sh --linux-tests  that, and what the tests on Linux need too
#   tools/install-deps.sh --tests        that, and the Windows, cross and Clang builds and their tests
# With --print after the option, the packages are printed one a line, and
# nothing is installed (tools/debian-root.sh makes its roots from that list).
set -euo pipefail

usage="use none, --package, --linux-tests or --tests, then --print if wanted"
level=""
print=false
for option in "$@"; do
  case "$option" in
    --package | --linux-tests | --tests)
      if [[ -n "$level" ]]; then
        echo "install-deps.sh: one of --package, --linux-tests or --tests at most" >&2
        exit 2
      fi
      level="$option"
      ;;
    --print) print=true ;;
    *)
      echo "install-deps.sh: unknown option '$option' ($usage)" >&2
      exit 2
      ;;
  esac
done
tests=false
if [[ "$level" == --linux-tests || "$level" == --tests ]]; then
  tests=true
fi

# The backend asks SDL's Wayland connection for its state, through
# wayland-client's headers and library.
packages=(cmake g++ make pkg-config libsdl2-dev libx11-dev libx11-xcb-dev libwayland-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri)
if [[ "$tests" == true ]]; then
  # GoogleTest and Google Benchmark; a private X server with software OpenGL
  # for the end-to-end tests, and XTest, which they drive it with (Xlib comes
  # with the program's packages); setxkbmap for the tests on a French
  # keyboard layout; ImageMagick for the screenshot tool; shellcheck for the
  # project's scripts. A headless sway for the tests on Wayland, with
  # XWayland for the test of the program on it, wayland-scanner and
  # xkbcommon for the client that types on it and reads its screen, zenity
  # for SDL's error box there.
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xfonts-base libxtst-dev
    x11-xkb-utils imagemagick shellcheck sway xwayland libwayland-bin libxkbcommon-dev zenity)
fi
if [[ -n "$level" ]]; then
  # CPack's Debian generator computes the dependencies with dpkg-shlibdeps,
  # which finds the binaries with file.
  packages+=(dpkg-dev file)
fi
if [[ "$tests" == true ]]; then
  # The validators of the desktop entry, the AppStream metadata and the
  # package; PyYAML reads AppStream's output and lexgrog (man-db) the manual
  # page's summary; rsvg-convert re-makes the icons to compare them. Python
  # runs the icons' script and the checks of the package, the Windows build
  # and the benchmarks; git makes the two copies of the checkout that the
  # package is built twice from, to show that it is reproducible.
  packages+=(desktop-file-utils appstream lintian python3 python3-yaml man-db librsvg2-bin git)
fi
if [[ "$level" == --tests ]]; then
  # The Windows build and its tests: MinGW-w64 with the Windows headers and
  # import libraries, GoogleTest's sources to build for it, Wine to run the
  # exes, NSIS for the installer, icoutils to make the exe's icon and read
  # its resources back, unzip to read the zip, xprop (x11-utils) to read the
  # icon that Wine puts on the exe's window.
  packages+=(g++-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest wine64 nsis icoutils unzip
    x11-utils)
  # The cross builds for other processors and their tests: the cross
  # compilers of the architectures that the test command builds with this
  # release's compiler (tools/sysroot.sh --list; the others are built in a
  # Debian root of their release), qemu to run their programs, mmdebstrap to
  # make the system roots that they build against and run in
  # (tools/sysroot.sh), and the roots of the other Debian releases that the
  # Linux tests run in too (tools/debian-root.sh).
  this_release="$(sed -n "s/^VERSION_CODENAME=//p" /etc/os-release)"
  cross="$("$(dirname "$0")/sysroot.sh" --list | awk -v release="$this_release" \
    '$3 == release { printf "crossbuild-essential-%s ", $1 }')"
  read -r -a cross_packages <<<"$cross"
  packages+=("${cross_packages[@]}" qemu-user-static mmdebstrap)
fi
if [[ "$level" == --tests ]]; then
  # The clang suite: Clang, which builds over GCC's libstdc++ (Debian's clang
  # depends on its headers), so nothing more is needed.
  packages+=(clang)
fi

if [[ "$print" == true ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [[ "$(id -u)" != 0 ]]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
