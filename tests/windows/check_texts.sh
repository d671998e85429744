#!/usr/bin/env bash
# Checks the texts that the Windows packages put beside veltrix.exe, in the
# zip or in an installed folder: README.txt, LICENSE.txt and
# RUNTIME-LICENSES.txt, each with Windows line ends (CRLF) on every line;
# README.txt telling that Alt+F4 closes the window, which has no close
# button, and naming no Start menu; the program's licence; the runtime libraries' notices.
#   check_texts.sh PACKAGE.zip | FOLDER
set -euo pipefail
where="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "$where: $*"
  failed=1
}

folder="$where"
if [[ "$where" == *.zip ]]; then
  if [[ ! -f "$where" ]]; then
    echo "no zip at $where: build the Windows packages first" \
      "(cmake --build --preset windows --target package)"
    exit 1
  fi
  unzip -q "$where" -d "$work"
  # The zip holds one folder, named as the zip.
  folder="$work/$(basename "$where" .zip)"
fi
[[ -f "$folder/veltrix.exe" ]] || fail "has no veltrix.exe"

# Holds when the file is there, not empty, and no line ends in a bare LF.
windows_text() {
  local file="$folder/$1"
  if [[ ! -s "$file" ]]; then
    fail "has no $1"
    return 1
  fi
  if grep -q $'[^\r]$\|^$' "$file"; then
    fail "$1 has lines that do not end in CRLF"
    return 1
  fi
}
# grep sees each line without its LF, so a CRLF line ends in CR.
contains() {
  grep -qF -- "$2" "$folder/$1" || fail "$1 does not say \"$2\""
}
lacks() {
  ! grep -qiF -- "$2" "$folder/$1" || fail "$1 says \"$2\""
}

if windows_text README.txt; then
  # In French first, as the program speaks, then in English; UTF-8 with its
  # byte order mark, by which every Windows editor reads the accents.
  [[ "$(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ')" == efbbbf ]] ||
    fail "README.txt does not start with UTF-8's byte order mark"
  contains README.txt "Alt+F4 la ferme"
  contains README.txt "Alt+F4 closes it"
  french="$(grep -n -m1 '^Français' "$folder/README.txt" | cut -d: -f1)"
  english="$(grep -n -m1 '^English' "$folder/README.txt" | cut -d: -f1)"
  ((${french:-0} > 0 && ${english:-0} > french)) || fail "README.txt is not in French, then English"
  contains README.txt "RUNTIME-LICENSES.txt"
  # The zip makes no Start-menu entry, and the text is the zip's too.
  lacks README.txt "Start menu"
  lacks README.txt "menu Démarrer"
fi
if windows_text LICENSE.txt; then
  contains LICENSE.txt "MIT License"
  contains LICENSE.txt "Copyright (c) "
fi
if windows_text RUNTIME-LICENSES.txt; then
  # The mingw-w64 runtime (its start-up code and winpthreads) and GCC's
  # libraries under the runtime library exception; which parts, the
  # windows.runtime_licenses test checks against the exe.
  contains RUNTIME-LICENSES.txt "Zope Public License (ZPL) Version 2.1"
  contains RUNTIME-LICENSES.txt "winpthreads (libpthread)"
  contains RUNTIME-LICENSES.txt "GCC Runtime Library Exception"
fi
((failed)) || echo "$where: README.txt, LICENSE.txt and RUNTIME-LICENSES.txt as expected"
exit "$failed"
