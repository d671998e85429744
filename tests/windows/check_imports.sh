#!/usr/bin/env bash
# Checks the Windows exe as `objdump -p` shows it: a GUI program (no console
# window) that imports the DLLs of Windows itself and nothing else, so that it
# runs on a bare system: the C and C++ runtimes and the threads library of
# MinGW are linked in.
#   check_imports.sh OBJDUMP PROGRAM.exe
set -euo pipefail
objdump="$1"
program="$2"

headers="$("$objdump" -p "$program")"
failed=0

subsystem="$(grep -m1 '^Subsystem' <<<"$headers" || true)"
if [[ "$subsystem" != *"(Windows GUI)"* ]]; then
  echo "not a GUI program: ${subsystem:-no Subsystem line}"
  failed=1
fi

# The program's own platform, and what MinGW's C runtime imports (msvcrt for
# the C library, advapi32 for its random numbers on some versions).
needed=(kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll dinput8.dll)
allowed=("${needed[@]}" msvcrt.dll advapi32.dll)

mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u)
echo "imports: ${imports[*]}"
for dll in "${imports[@]}"; do
  if [[ " ${allowed[*]} " != *" $dll "* ]]; then
    echo "imports $dll, which is not one of Windows' own DLLs"
    failed=1
  fi
done
for dll in "${needed[@]}"; do
  if [[ " ${imports[*]} " != *" $dll "* ]]; then
    echo "does not import $dll"
    failed=1
  fi
done
exit "$failed"
