#!/usr/bin/env bash
# Reads the PE header of each Windows exe given, as `objdump -p` prints it
# (binutils reads PE files on any host; OBJDUMP chooses another), and checks
# the Windows it claims to need: a GUI program for Windows 7 (6.1) in its
# subsystem version and, but with --gui-only, in its OS version too.
# Windows refuses to start an exe whose subsystem version is newer than its
# own, so on an older Windows the program fails cleanly rather than on a
# missing entry point. makensis sets only the subsystem's version of the
# installer and its uninstaller (PESubsysVer).
#   check_pe_header.sh [--gui-only] FILE.exe...
set -euo pipefail
# objdump's name of each version field, and the name said here.
fields=(OSystem:OS Subsystem:subsystem)
if [[ "${1:-}" == --gui-only ]]; then
  fields=(Subsystem:subsystem)
  shift
fi
failed=0
for file in "$@"; do
  if ! header="$("${OBJDUMP:-objdump}" -p "$file")"; then
    echo "$file: no PE header that objdump reads"
    failed=1
    continue
  fi
  # "MajorSubsystemVersion	6" and so on, one field a line.
  value() {
    sed -n "s/^$1[[:space:]]*//p" <<<"$header"
  }
  claims=""
  for field in "${fields[@]}"; do
    version="$(value "Major${field%:*}Version").$(value "Minor${field%:*}Version")"
    name="${field#*:} version"
    claims+=", $name $version"
    if [[ "$version" != 6.1 ]]; then
      echo "$file: its $name is '$version', not 6.1 (Windows 7)"
      failed=1
    fi
  done
  if [[ "$(value Subsystem)" != *"(Windows GUI)"* ]]; then
    echo "$file: not a GUI program: $(value Subsystem)"
    failed=1
  fi
  echo "$(basename "$file"): ${claims#, }"
done
exit "$failed"
