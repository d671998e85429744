#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine on a private Xvfb:
# checks the installer's own icon and version, installs silently (/S), finds
# the program, its texts and its one Start-menu shortcut "Veltrix", at the
# top of the programs, with the exe's icon, the uninstaller's PE header, and
# Add/Remove Programs' entry with the exe's icon, the installed size and
# NoModify and NoRepair as DWORDs; starts the installed exe, sees its window
# draw, closes it with Alt+F4 and expects status 0; uninstalls silently and
# finds the files gone and no registry key of ours left; installs again through its pages,
# taking each page's default with Return, and sees the finish page's ticked
# "Run Veltrix" start the program. All of it in a copy of PREFIX of its own,
# which it removes at the end.
#   installer_test.sh WINE_RUN PREFIX INSTALLER.exe WINDOW_TOOL VERSION
set -euo pipefail
wine_run="$1"
template="$2"
installer="$3"
window_tool="$4"
version="$5"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

if [[ ! -f "$installer" ]]; then
  echo "no installer at $installer: build the Windows packages first" \
    "(cmake --build --preset windows --target package)"
  exit 1
fi

here="$root/tests/windows"
# Debian's wine64 keeps its server in /usr/lib/wine; the wine package puts it
# in PATH too.
wineserver=/usr/lib/wine/wineserver
[[ -x "$wineserver" ]] || wineserver=wineserver
"$here/check_resources.sh" "$installer" "$version"

work="$(mktemp -d)"
prefix="$(mktemp -d "$template.installer.XXXXXX")"
program_pid=""
installer_pid=""
# shellcheck source=tools/xvfb.sh
source "$root/tools/xvfb.sh"
cleanup() {
  stop_program "$program_pid"
  stop_program "$installer_pid"
  stop_xvfb
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
  rm -rf "$work" "$prefix" "$prefix.lock"
}
trap cleanup EXIT
"$wine_run" --copy "$template" "$prefix"
start_xvfb "$work"

install_dir="$prefix/drive_c/Program Files/Veltrix"
# Where Wine keeps the Start menu of all users, which an installer that runs
# as administrator writes to: one shortcut at the top of its programs.
programs="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut="$programs/Veltrix.lnk"
installed=("$install_dir/veltrix.exe" "$install_dir/README.txt" "$shortcut")

# Polls (every 0.1 s, for at most $1 seconds) until the command succeeds.
within() {
  local seconds="$1"
  shift
  local _
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# Waits, $1 seconds at most, until every program of the prefix has ended and
# with them its server, which then writes the registry out.
wine_ended() {
  WINEPREFIX="$prefix" timeout "$1" "$wineserver" -w
}
all_exist() {
  local file
  for file in "${installed[@]}"; do
    [[ -e "$file" ]] || return 1
  done
}
none_exists() {
  local file
  for file in "${installed[@]}"; do
    [[ ! -e "$file" ]] || return 1
  done
}

"$wine_run" "$prefix" "$installer" /S
if ! all_exist; then
  echo "after the silent install these are missing:"
  for file in "${installed[@]}"; do
    [[ -e "$file" ]] || echo "  $file"
  done
  exit 1
fi
"$here/check_texts.sh" "$install_dir"
# The shortcut alone: no folder of the program's, no uninstall shortcut.
others="$(find "$programs" "$prefix/drive_c/users" -ipath '*veltrix*' ! -path "$shortcut")"
if [[ -n "$others" ]]; then
  echo "the Start menu holds more than the one shortcut $shortcut:"
  echo "$others"
  exit 1
fi
# The uninstaller, written by the installer, claims Windows 7 as the
# installer does.
"$here/check_pe_header.sh" --gui-only "$install_dir/Uninstall.exe"

# The shortcut shows the installed exe's own icon, the first of its file.
installed_exe='C:\Program Files\Veltrix\veltrix.exe'
icon="$("$here/shortcut_icon.py" "$shortcut")"
if [[ "$icon" != "$installed_exe,0" ]]; then
  echo "the shortcut's icon is '$icon', not '$installed_exe,0'"
  exit 1
fi

# Add/Remove Programs' entry, as `reg query` prints it: one line per value,
# "    NAME    TYPE    DATA".
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Veltrix'
entry="$("$wine_run" "$prefix" reg query "$uninstall_key" | tr -d '\r')"
value_of() {
  sed -n "s/^ *$1 *REG_[A-Z]* *//p" <<<"$entry"
}
# The entry offers to uninstall alone: NoModify and NoRepair are the DWORD 1
# that Windows reads, not strings.
for flag in NoModify NoRepair; do
  typed="$(sed -n "s/^ *$flag *\(REG_[A-Z]*\) *\(.*\)/\1 \2/p" <<<"$entry")"
  if [[ "$typed" != "REG_DWORD 0x1" ]]; then
    echo "$flag is '${typed:-missing}', not REG_DWORD 0x1"
    exit 1
  fi
done
if [[ "$(value_of DisplayIcon)" != "$installed_exe" ]]; then
  echo "DisplayIcon is '$(value_of DisplayIcon)', not '$installed_exe'"
  exit 1
fi
# EstimatedSize is in KiB: the installed files', the uninstaller included,
# each rounded up at most.
size="$(value_of EstimatedSize)"
mapfile -t files < <(find "$install_dir" -type f)
bytes="$(cat "${files[@]}" | wc -c)"
least=$((bytes / 1024))
most=$((least + ${#files[@]} + 1))
if [[ ! "$size" =~ ^0x[0-9a-f]+$ ]] || ((size < least || size > most)); then
  echo "EstimatedSize is '$size', not the $least to $most KiB of the installed files"
  exit 1
fi

"$wine_run" "$prefix" "$install_dir/veltrix.exe" &
program_pid=$!
"$window_tool" wait-drawn
# As README.txt tells the user: Alt+F4 closes the window, which has no close
# button.
close_program "$program_pid" "$window_tool" "the installed program" alt-f4 || exit 1
program_pid=""

# The uninstaller copies itself away and returns at once; the files go after.
"$wine_run" "$prefix" "$install_dir/Uninstall.exe" /S
if ! within 60 none_exists; then
  echo "60 s after the silent uninstall these are still there:"
  for file in "${installed[@]}"; do
    [[ -e "$file" ]] && echo "  $file"
  done
  exit 1
fi
# Once the uninstaller has ended, and with it the prefix's server, which then
# writes the registry out: no key that names the program is left, in the
# machine's part or in the user's.
if ! wine_ended 60; then
  echo "the prefix's programs did not end within 60 s of the uninstall"
  exit 1
fi
if left="$(grep -i '^\[[^]]*veltrix' "$prefix/system.reg" "$prefix/user.reg")"; then
  echo "after the uninstall these registry keys are left:"
  echo "$left"
  exit 1
fi

# Installed again as a user who takes each page's default button with Return:
# the finish page's "Run Veltrix", ticked, starts the installed program.
"$wine_run" "$prefix" "$installer" &
installer_pid=$!
if ! "$window_tool" return-until-shown || ! "$window_tool" wait-drawn; then
  echo "the installer's pages, each taken with Return, did not end in the program's window"
  exit 1
fi
"$window_tool" alt-f4
wait "$installer_pid" || true
installer_pid=""
if ! wine_ended 30; then
  echo "the program that the finish page started did not end within 30 s of Alt+F4"
  exit 1
fi
echo "installed, started, closed with status 0 and uninstalled; installed through its" \
  "pages, which start the program at the end: $installer"
