#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that Veltrix needs and that are missing.
#   tools/install-deps.sh                what building and running the program needs
#   tools/install-deps.sh --package      that, and what making the Debian package needs
#   tools/install-deps.sh --linux-tests  that, and what the tests on Linux need too
#   tools/install-deps.sh --tests        what tools/test.sh needs on this release's host: that,
#                                        mmdebstrap for the roots of the other releases, the
#                                        cross builds made with this release's compiler, and on
#                                        Debian 12 the Windows and Clang builds and their tests
# After the option:
#   --release NAME  the list for that Debian release (a code name) instead of this system's
#   --print         the packages, one a line; nothing is installed (tools/debian-root.sh makes
#                   a root of a release from its --tests list)
#   --check         apt resolves the list against the release's archive, in a scratch state of
#                   its own; nothing is installed (the test command's check of its lists)
set -euo pipefail

usage="use none, --package, --linux-tests or --tests, then --release NAME, --print or --check"
level=""
action=install
system_release="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release 2>/dev/null | tr -d '"' || true)"
release="$system_release"
while (($# > 0)); do
  case "$1" in
    --package | --linux-tests | --tests)
      if [[ -n "$level" ]]; then
        echo "install-deps.sh: one of --package, --linux-tests or --tests at most" >&2
        exit 2
      fi
      level="$1"
      ;;
    --release)
      if (($# < 2)) || [[ ! "$2" =~ ^[a-z]+$ ]]; then
        echo "install-deps.sh: --release takes a Debian code name, e.g. trixie" >&2
        exit 2
      fi
      release="$2"
      shift
      ;;
    --print) action=print ;;
    --check) action=check ;;
    *)
      echo "install-deps.sh: unknown option '$1' ($usage)" >&2
      exit 2
      ;;
  esac
  shift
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
  # The roots of the releases whose suites this host does not run, and the
  # cross builds' system roots: mmdebstrap makes them
  # (tools/debian-root.sh, tools/sysroot.sh). Entering a root needs
  # mount and umount (mount), which the essential packages of testing no
  # longer bring, unshare (util-linux), with which the tests start sway in a
  # user namespace too, and pivot_root, which testing moved from util-linux
  # to util-linux-extra (there on Debian 12 and 13 too) (tools/in-root.sh).
  packages+=(mmdebstrap mount util-linux util-linux-extra)
fi
# The Windows and clang suites belong to Debian 12 (tools/test.sh): its Wine,
# its Clang. Hosts of other releases run them in a Debian 12 root, whose list
# this is too.
if [[ "$level" == --tests && "$release" == bookworm ]]; then
  # The Windows build and its tests: MinGW-w64 with the Windows headers and
  # import libraries, GoogleTest's sources to build for it, Wine to run the
  # exes, NSIS for the installer, icoutils to make the exe's icon and read
  # its resources back, unzip to read the zip, xprop (x11-utils) to read the
  # icon that Wine puts on the exe's window.
  packages+=(g++-mingw-w64-x86-64 mingw-w64-x86-64-dev googletest wine64 nsis icoutils unzip
    x11-utils)
  # The clang suite: Clang, which builds over GCC's libstdc++ (Debian's clang
  # depends on its headers), so nothing more is needed.
  packages+=(clang)
fi
if [[ "$level" == --tests ]]; then
  # The cross builds for other processors that the test command makes with
  # this release's compiler (tools/sysroot.sh --list: ARCH TRIPLET RELEASE;
  # the others are built in a root of their release): their cross
  # compilers, and qemu to run their programs.
  cross="$("$(dirname "$0")/sysroot.sh" --list | awk -v release="$release" \
    '$3 == release { printf "crossbuild-essential-%s ", $1 }')"
  if [[ -n "$cross" ]]; then
    read -r -a cross_packages <<<"$cross"
    packages+=("${cross_packages[@]}" qemu-user-static)
  fi
fi

as_root=()
if [[ "$(id -u)" != 0 ]]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
case "$action" in
  print)
    printf '%s\n' "${packages[@]}"
    exit 0
    ;;
  check)
    if [[ "$release" != "$system_release" ]]; then
      echo "install-deps.sh: --check resolves against this system's archive, of" \
        "'$system_release', not '$release'" >&2
      exit 2
    fi
    # A package list and a cache of their own, so that neither this
    # system's (or root's) lists nor its lock are touched: what is
    # installed is read, nothing is written. A package that has no
    # candidate in the archive fails the simulated install, and apt names
    # it.
    scratch="$(mktemp -d)"
    trap 'rm -rf "$scratch"' EXIT
    # apt downloads as its own user, who must reach the folder.
    chmod 755 "$scratch"
    mkdir -p "$scratch/lists/partial" "$scratch/cache/archives/partial"
    scratch_apt=(-o Dir::State::Lists="$scratch/lists" -o Dir::Cache="$scratch/cache"
      -o Debug::NoLocking=true)
    "${as_root[@]}" apt-get "${scratch_apt[@]}" update -qq
    if ! "${as_root[@]}" apt-get "${scratch_apt[@]}" install --simulate -qq "${packages[@]}" \
      >/dev/null; then
      echo "install-deps.sh: the $release list of ${level:-the program} does not resolve" >&2
      exit 1
    fi
    echo "install-deps.sh: every package of the $release list of ${level:-the program} resolves"
    exit 0
    ;;
esac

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
# Without the packages that these recommend, as mmdebstrap makes the roots:
# a fresh host then holds what a root of its release holds, and gives the
# same verdict. Some recommended libraries change the tests: SDL 3 on
# Wayland loads libdecor's GTK plugin, and Mesa its Vulkan drivers, and
# unloads them before the sanitized program's leak check, which then reports
# leaks from modules it cannot name.
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
