#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the menu in a fresh demo
# directory made from samples/. Drive D: of the demo is that directory, so the sample
# entries (D:\listdir and the others) run there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELDORIN_BUILD_DIR:-$root/build/release}
programs=$root/build/demo-programs
demo=$root/build/demo

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_WERROR=ON >/dev/null
cmake --build "$build" --target veldorin veldorin-fr veldorin-en setupvld
# Installed side by side, so that the menu finds the setup program beside itself.
cmake --install "$build" --prefix "$programs" >/dev/null

rm -rf "$demo"
mkdir -p "$demo"
shopt -s nullglob
cp -R "$root"/samples/* "$demo"/

export VELDORIN_DRIVE_D=$demo
cd "$demo"
exec "$programs/bin/veldorin"
