#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
# Arguments go to ctest (for example: scripts/test.sh -R e2e).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELDORIN_BUILD_DIR:-$root/build/release}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_WERROR=ON
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
