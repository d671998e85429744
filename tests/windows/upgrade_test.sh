#!/usr/bin/env bash
# One version of the Windows installer over another, under Wine on a private
# Xvfb, each install silent (/S), in a copy of PREFIX of its own: OLDER, then
# NEWER over it (an upgrade), NEWER again (a repair), OLDER over NEWER (a
# downgrade, which a silent install carries out), and NEWER over the two
# entries that the installers before this one left after an upgrade, with
# the version in their keys, and their Start-menu folders. After each install Add/Remove Programs has one entry of Veltrix, of
# the version just installed, and the installed exe is that version's, in
# the folder that the first install chose (/D), which the later ones keep;
# after the uninstall no file and no registry key of the program's is left.
#   upgrade_test.sh WINE_RUN PREFIX OLDER.exe OLDER_VERSION NEWER.exe NEWER_VERSION
set -euo pipefail
wine_run="$1"
template="$2"
older="$3"
older_version="$4"
newer="$5"
newer_version="$6"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$root/tests/windows"
for installer in "$older" "$newer"; do
  if [[ ! -f "$installer" ]]; then
    echo "no installer at $installer: build the Windows packages first" \
      "(cmake --build --preset windows --target package)"
    exit 1
  fi
done
wineserver=/usr/lib/wine/wineserver
[[ -x "$wineserver" ]] || wineserver=wineserver

work="$(mktemp -d)"
prefix="$(mktemp -d "$template.installer.XXXXXX")"
# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"
cleanup() {
  stop_xvfb
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
  rm -rf "$work" "$prefix" "$prefix.lock"
}
trap cleanup EXIT
"$wine_run" --copy "$template" "$prefix"
start_xvfb "$work"

install_dir="$prefix/drive_c/Games/Veltrix"
programs="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$programs/Veltrix.lnk"
uninstall_root='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
vendor_key='HKLM\Software\The Veltrix developers'
reg() {
  "$wine_run" "$prefix" reg "$@" | tr -d '\r'
}
# The keys of Veltrix under the uninstall root, one a line, by their last
# part.
entries() {
  reg query "$uninstall_root" | sed -n 's/.*\\//p' | grep -i '^veltrix' || true
}
value_of() {
  reg query "$uninstall_root\\$1" /v "$2" | sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}

# Installs INSTALLER silently (with its further ARGUMENTS) and checks that
# one entry, VERSION's, stands, and that the installed exe is VERSION's.
install_expecting() {
  local installer="$1" version="$2" what="$3"
  shift 3
  "$wine_run" "$prefix" "$installer" /S "$@"
  local found
  found="$(entries)"
  if [[ "$found" != Veltrix ]]; then
    echo "$what: Add/Remove Programs lists '${found//$'\n'/, }', not one entry 'Veltrix'"
    exit 1
  fi
  local shown
  shown="$(value_of Veltrix DisplayVersion)"
  if [[ "$shown" != "$version" ]]; then
    echo "$what: the entry says version '$shown', not $version"
    exit 1
  fi
  if ! "$here/check_resources.sh" "$install_dir/veltrix.exe" "$version" >"$work/resources"; then
    echo "$what: the installed exe is not version $version's:"
    cat "$work/resources"
    exit 1
  fi
  local file
  for file in "$install_dir/Uninstall.exe" "$shortcut"; do
    if [[ ! -f "$file" ]]; then
      echo "$what: $file is missing"
      exit 1
    fi
  done
  echo "$what: one entry, version $version"
}

install_expecting "$older" "$older_version" "$older_version installed" '/D=C:\Games\Veltrix'
install_expecting "$newer" "$newer_version" "$newer_version over $older_version"
install_expecting "$newer" "$newer_version" "$newer_version over itself"
install_expecting "$older" "$older_version" "$older_version over $newer_version"

# The entries and the folder keys as the installers before this one left
# them after an upgrade: one for each version, with the version in its key,
# both naming the same uninstaller.
legacy="veltrix $older_version"
for key in "$uninstall_root" "$vendor_key"; do
  reg copy "$key\\Veltrix" "$key\\$legacy" /s /f >/dev/null
  reg copy "$key\\Veltrix" "$key\\veltrix $newer_version" /s /f >/dev/null
  reg delete "$key\\Veltrix" /f >/dev/null
done
# Their Start-menu folders: "Veltrix", and one that the user named on their
# folder page, which the entry notes; each held the program's shortcut and
# an uninstall shortcut. A file of the user's beside the latter's keeps its
# folder.
earlier_folder="$programs/Veltrix"
chosen_folder="$programs/Games/Puzzles"
reg add "$uninstall_root\\$legacy" /v StartMenu /d 'Games\Puzzles' /f >/dev/null
mkdir -p "$earlier_folder" "$chosen_folder"
for folder in "$earlier_folder" "$chosen_folder"; do
  cp "$shortcut" "$folder/Veltrix.lnk"
  cp "$shortcut" "$folder/Uninstall.lnk"
done
echo "the user's own" >"$chosen_folder/notes.txt"
# Their keys name no folder that this installer reads: it installs into
# its default folder.
install_dir="$prefix/drive_c/Program Files/Veltrix"
install_expecting "$newer" "$newer_version" \
  "$newer_version over the entries of $older_version and $newer_version"
if [[ -e "$prefix/drive_c/Games/Veltrix" ]]; then
  echo "the folder of the entry '$legacy' is still there"
  exit 1
fi
if [[ -e "$earlier_folder" ]] || [[ "$(ls "$chosen_folder")" != notes.txt ]]; then
  echo "the earlier installers' Start-menu folders are not gone, or took the user's file:"
  find "$earlier_folder" "$chosen_folder"
  exit 1
fi

"$wine_run" "$prefix" "$install_dir/Uninstall.exe" /S
# The uninstaller copies itself away and returns at once; once it has
# ended, and with it the prefix's server, which then writes the registry
# out, no file and no key of the program's is left.
if ! WINEPREFIX="$prefix" timeout 60 "$wineserver" -w; then
  echo "the uninstaller did not end within 60 s"
  exit 1
fi
for file in "$install_dir" "$shortcut"; do
  if [[ -e "$file" ]]; then
    echo "after the uninstall $file is still there:"
    find "$file"
    exit 1
  fi
done
if left="$(grep -i '^\[[^]]*veltrix' "$prefix/system.reg" "$prefix/user.reg")"; then
  echo "after the uninstall these registry keys are left:"
  echo "$left"
  exit 1
fi
echo "one entry after each install, nothing left after the uninstall"
