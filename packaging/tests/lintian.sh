#!/usr/bin/env bash
# Runs lintian on the package made by make-package.sh in PACKAGE_DIR; fails
# on any error or warning, and on any hardening tag whatever its level (some
# are only informational), and shows the informational tags too.
#   lintian.sh PACKAGE_DIR
set -euo pipefail
# shellcheck source=packaging/tests/package-file.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-file.sh"
package_file "$1"
status=0
report="$(lintian --fail-on error,warning --display-info "$DEB")" || status=$?
if [[ -n "$report" ]]; then
  printf '%s\n' "$report"
fi
if grep -q ': hardening-' <<<"$report"; then
  echo "lintian finds the program built without Debian's hardening" >&2
  status=1
fi
exit "$status"
