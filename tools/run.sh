#!/usr/bin/env bash
# Installs what is missing, builds Veltrix and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
# Only the program: the tests and the benchmarks need packages of their own.
cmake --preset program
cmake --build --preset program -j "$(nproc)"
exec build/program/veltrix
