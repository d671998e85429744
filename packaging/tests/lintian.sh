#!/usr/bin/env bash
# Runs lintian on the package made by make-package.sh in PACKAGE_DIR; fails
# on any error or warning, and on any hardening tag whatever its level (some
# are only informational), and shows the informational tags too.
#   lintian.sh PACKAGE_DIR HOMEPAGE
# A package without a homepage (HOMEPAGE empty) names none on purpose;
# AppStream 1.0 and later warn of that, and the lintian of Debian 13 and
# later reports it as a failed validation of the metadata. There lintian's
# AppStream check is left to check-tree.sh, which runs the same validator on
# the same tree strictly and lets through that one warning alone.
set -euo pipefail
# shellcheck source=packaging/tests/package-file.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-file.sh"
package_file "$1"
homepage="$2"
appstream_tag=appstream-metadata-validation-failed
options=(--fail-on "error,warning" --display-info)
if [[ -z "$homepage" ]] && lintian-explain-tags "$appstream_tag" >/dev/null 2>&1; then
  options+=(--suppress-tags "$appstream_tag")
fi
status=0
report="$(lintian "${options[@]}" "$DEB")" || status=$?
if [[ -n "$report" ]]; then
  printf '%s\n' "$report"
fi
if grep -q ': hardening-' <<<"$report"; then
  echo "lintian finds the program built without Debian's hardening" >&2
  status=1
fi
exit "$status"
