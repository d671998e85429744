#!/usr/bin/env bash
# Makes the Debian package afresh in OUTPUT_DIR, for the tests that read it.
#   make-package.sh CPACK_CONFIG OUTPUT_DIR
set -euo pipefail
config="$1"
output="$2"
rm -rf "$output"
mkdir -p "$output"
cpack -G DEB --config "$config" -B "$output"
