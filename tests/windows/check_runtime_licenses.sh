#!/usr/bin/env bash
# Holds RUNTIME-LICENSES.txt to what the exe carries, as the linker's map of
# the exe (-Map) lists it: every library and object file of the toolchain
# that gave the exe code or data must be named in the file, and every part
# that the file's list names ("  - NAME, NAME: what it is") must be in the
# exe. The import stubs of Windows' DLLs (dlltool's members LIBh.o, LIBt.o
# and LIBs00012.o, or LIB_defh.o and the like) carry no code of a library
# and need no notice; the project's own objects are not the toolchain's.
#   check_runtime_licenses.sh MAP RUNTIME-LICENSES.txt
set -euo pipefail
map="$1"
licenses="$2"
if [[ ! -s "$map" ]]; then
  echo "no linker map at $map: build the Windows exe first"
  exit 1
fi

# The toolchain's archives that gave members, by their file name without
# .a, each with its members: "NAME MEMBER".
mapfile -t members < <(
  awk '/^Archive member included/ { listed = 1; next }
       /^(Discarded input sections|Allocating common symbols|Memory Configuration)/ { listed = 0 }
       listed && /^\/[^(]*\.a\(/ { print }' "$map" |
    sed 's|^.*/\([^/(]*\)\.a(\([^)]*\)).*|\1 \2|' | sort -u
)
carried=()
for entry in "${members[@]}"; do
  name="${entry%% *}"
  member="${entry#* }"
  if [[ "$member" =~ ^lib[A-Za-z0-9_]+(h|t|s[0-9]+)\.o$ ||
    "$member" =~ _def(h|t|s[0-9]+)\.o$ ]]; then
    continue
  fi
  carried+=("$name")
done
# The toolchain's object files that the linker loaded whole.
while read -r object; do
  carried+=("$(basename "$object")")
done < <(sed -n 's|^LOAD \(/.*\.o\)$|\1|p' "$map")
mapfile -t carried < <(printf '%s\n' "${carried[@]}" | sort -u)
echo "the exe carries: ${carried[*]}"

failed=0
for name in "${carried[@]}"; do
  if ! grep -qwF -- "$name" "$licenses"; then
    echo "the exe carries parts of $name, which $(basename "$licenses") does not name"
    failed=1
  fi
done
# The parts that the file's list names, each in the exe.
mapfile -t named < <(sed -n 's/^  - \([^:]*\):.*/\1/p' "$licenses" | tr ',' '\n' | tr -d ' ')
for name in "${named[@]}"; do
  if [[ " ${carried[*]} " != *" $name "* ]]; then
    echo "$(basename "$licenses") names $name, which the exe does not carry"
    failed=1
  fi
done
exit "$failed"
