#!/usr/bin/env bash
# Runs lintian on the package made by make-package.sh in PACKAGE_DIR; fails
# on any error or warning, and shows the informational tags too.
#   lintian.sh PACKAGE_DIR
set -euo pipefail
# shellcheck source=packaging/tests/package-file.sh
source "$(dirname "${BASH_SOURCE[0]}")/package-file.sh"
package_file "$1"
lintian --fail-on error,warning --display-info "$DEB"
