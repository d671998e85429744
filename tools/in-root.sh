#!/usr/bin/env bash
# Runs a command inside a Debian root that tools/debian-root.sh made, with
# this checkout and the host's /tmp at the same paths as outside, in the
# current folder if it lies in either (else in /). Root is needed.
#   tools/in-root.sh DIR COMMAND...
# The root is entered with pivot_root in a private mount namespace, not with
# chroot: the tests start sway in a user namespace of its own, which the
# kernel refuses to a chrooted process. The host's /dev, /proc and /sys are
# seen inside; the shared /tmp lets an X server inside see the display
# numbers that servers outside hold, whose sockets they share. Nothing is
# mounted outside the namespace, and the mounts end with the command. The
# command gets a clean environment: PATH, HOME, TERM, LANG=C.UTF-8 and CI.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"

if (($# < 2)); then
  echo "usage: tools/in-root.sh DIR COMMAND..." >&2
  exit 2
fi
root="$(realpath "$1")"
shift
if [[ ! -f "$root/.veltrix-root" ]]; then
  echo "$root is no Debian root made by tools/debian-root.sh" >&2
  exit 1
fi
if [[ "$(id -u)" != 0 ]]; then
  echo "entering the root $root needs root (a private mount namespace and pivot_root)" >&2
  exit 1
fi

inside=/
case "$PWD/" in
  "$checkout"/* | /tmp/*) inside="$PWD" ;;
esac

# The script that runs in the new namespace: it mounts, turns the root into
# /, lets the host's tree go and starts the command in the clean
# environment.
# shellcheck disable=SC2016 # expanded by the inner shell
enter='
set -e
root="$1" checkout="$2" inside="$3"
shift 3
mount --bind "$root" "$root"
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --bind /tmp "$root/tmp"
mkdir -p "$root$checkout" "$root/.host"
mount --bind "$checkout" "$root$checkout"
cd "$root"
pivot_root . .host
umount --lazy /.host
cd "$inside"
exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  TERM="${TERM:-dumb}" LANG=C.UTF-8 ${CI+CI="$CI"} "$@"
'
exec unshare --mount --propagation private bash -c "$enter" in-root "$root" "$checkout" "$inside" "$@"
