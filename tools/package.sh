#!/usr/bin/env bash
# Installs what is missing, builds Veltrix and makes its Debian package,
# build/program/veltrix_<version>_<architecture>.deb. Only installing the
# missing tools needs root (through sudo unless you are root).
# The same commit makes the same package: cpack takes SOURCE_DATE_EPOCH, when
# it is not set, from the last commit (cmake/source-date.cmake).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh --package
# The program goes to /usr/games, as Debian places games, whatever an install
# under a prefix of one's own chose before.
cmake --preset program -DVELTRIX_INSTALL_GAMESDIR=games
cmake --build --preset program -j "$(nproc)"
cpack --preset deb
