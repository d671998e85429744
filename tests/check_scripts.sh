#!/usr/bin/env bash
# Runs shellcheck over every shell script of the project: the .sh files
# outside the build trees, and CI's entry point. Sourced files are followed
# from the root, where the scripts' `shellcheck source=` paths start.
#   check_scripts.sh ROOT
set -euo pipefail
root="$1"
cd "$root"
mapfile -t scripts < <(find . \( -path ./build -o -path ./.git \) -prune -o -name '*.sh' -type f \
  -print | sort)
scripts+=(.ci/run)
shellcheck --external-sources "${scripts[@]}"
echo "shellcheck: ${#scripts[@]} scripts clean"
