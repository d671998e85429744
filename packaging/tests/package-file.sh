# shellcheck shell=bash
# Sourced by the package's tests: package_file DIR sets DEB to the one .deb
# that make-package.sh left in DIR, or says what is wrong and returns 1.
package_file() {
  local found=("$1"/veltrix_*.deb)
  if [[ ${#found[@]} -ne 1 || ! -f "${found[0]}" ]]; then
    echo "expected one veltrix_*.deb in $1, found: ${found[*]}" >&2
    return 1
  fi
  # shellcheck disable=SC2034 # read by the scripts that source this file
  DEB="${found[0]}"
}
