#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset ci
cmake --build --preset ci -j "$jobs"
# Two test slots per core: a unit or user-interface case takes two, an integration case, which mostly
# waits on its simulated line, one (tests/CMakeLists.txt).
ctest --preset ci -j "$((jobs * 2))"
