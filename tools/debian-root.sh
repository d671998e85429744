#!/usr/bin/env bash
# Makes a Debian root of another release, in which the Linux tests run too:
# build/root-RELEASE of this checkout (or DIR), holding what
# `tools/install-deps.sh --linux-tests` lists. Nothing of the host changes;
# mmdebstrap's downloads need the network (and mmdebstrap; tools/install-deps.sh
# --tests installs it). Making a root, like entering it (tools/in-root.sh),
# needs root.
#   tools/debian-root.sh RELEASE [DIR]   e.g. trixie (Debian 13), forky (testing)
# A finished root is kept as long as it holds the packages listed; one made
# from another list is made afresh. DIR must not exist yet, or be empty, or be
# a root that this script made.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"

if (($# < 1 || $# > 2)) || [[ ! "$1" =~ ^[a-z]+$ ]]; then
  echo "usage: tools/debian-root.sh RELEASE [DIR] (RELEASE a Debian code name, e.g. trixie)" >&2
  exit 2
fi
release="$1"
root="$(realpath -m "${2:-$checkout/build/root-$release}")"

# What the tests need, from the one list of install-deps.sh, and what
# entering the root needs: umount (mount), which the essential packages of
# testing no longer bring, and unshare (util-linux), with which the tests
# start sway in a user namespace.
listed="$("$checkout/tools/install-deps.sh" --linux-tests --print)"
mapfile -t packages <<<"$listed"
packages+=(mount util-linux)
# The cross builds that the test command makes with this release's compiler
# (tools/sysroot.sh --list): their compilers, qemu to run their programs and
# mmdebstrap to make their system roots.
cross="$("$checkout/tools/sysroot.sh" --list | awk -v release="$release" \
  '$3 == release { printf "crossbuild-essential-%s ", $1 }')"
if [[ -n "$cross" ]]; then
  read -r -a cross_packages <<<"$cross"
  packages+=("${cross_packages[@]}" qemu-user-static mmdebstrap)
fi
stamp_name=.veltrix-root
wanted="$release amd64 machine-id ${packages[*]}"

if [[ -f "$root/$stamp_name" && "$(cat "$root/$stamp_name")" == "$wanted" ]]; then
  exit 0
fi
# Only a root of ours is ever replaced: a folder named by mistake is left as
# it is.
if [[ -d "$root" && ! -f "$root/$stamp_name" && -n "$(ls -A "$root")" ]]; then
  echo "$root is not empty and is no Debian root made by $0: name another folder" >&2
  exit 1
fi
if [[ "$(id -u)" != 0 ]]; then
  echo "making the $release root needs root (its packages' maintainer scripts run in it)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null; then
  echo "making the $release root needs mmdebstrap (tools/install-deps.sh --tests installs it)" >&2
  exit 1
fi

# Made in a fresh folder beside DIR and moved into place once complete, so
# that an interrupted run leaves no half-made root behind. The folder is
# removed without crossing into another file system: mmdebstrap mounts the
# host's /dev and /proc in it while the packages install.
mkdir -p "$(dirname "$root")"
work="$(mktemp -d "$(dirname "$root")/.root-$release.XXXXXX")"
trap 'rm -rf --one-file-system "$work"' EXIT
new="$work/root"
include="$(IFS=,; echo "${packages[*]}")"
# The Release file of testing carries a Valid-Until date a week after it was
# made, and the archive that this machine reaches can be older than that;
# apt would then refuse the whole release. The option lets apt take such a
# Release file (its signature and the packages' checksums are still
# checked); it stays in the root's apt configuration, so that an apt-get
# update inside reads the same archive. The root keeps no package lists: run
# apt-get update in it before an apt-get install.
mmdebstrap --quiet --mode=root --variant=apt --include="$include" \
  --aptopt='Acquire::Check-Valid-Until "false"' "$release" "$new"
# Like an installed system, the root has a machine id of its own, which
# D-Bus clients (zenity) read; without, they warn on stderr. mmdebstrap
# leaves the file empty, so that its roots come out the same each time.
tr -d - </proc/sys/kernel/random/uuid >"$new/etc/machine-id"
echo "$wanted" >"$new/$stamp_name"

rm -rf --one-file-system "$root"
mv "$new" "$root"
