#!/usr/bin/env bash
# Installs what building and running the programs needs (not the test tools), builds them and
# starts the menu in a demo directory made from samples/. Drive D: of the demo is that
# directory, so the sample entries (D:\listdir and the others) run there. The demo directory
# and the changes made in it are kept from one run to the next; --fresh starts it anew.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELDORIN_BUILD_DIR:-$root/build/demo-build}
programs=$root/build/demo-programs
demo=$root/build/demo

fresh=0
for argument in "$@"; do
  case $argument in
    --fresh) fresh=1 ;;
    *) echo "usage: scripts/demo.sh [--fresh]" >&2; exit 2 ;;
  esac
done

"$root/scripts/install-deps.sh" --build-only
# Warnings are not errors here: a newer compiler's new warning must not stop a first try.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDORIN_WERROR=OFF \
  -DVELDORIN_TESTS=OFF -DVELDORIN_BENCH=OFF >/dev/null
cmake --build "$build"
# Installed side by side, so that the menu finds the setup program beside itself.
cmake --install "$build" --prefix "$programs" >/dev/null

if ((fresh)) && [[ -d "$demo" ]]; then
  rm -rf "$demo"
  echo "Starting the demo afresh in $demo"
elif [[ -d "$demo" ]]; then
  echo "Keeping the demo in $demo as it was left (scripts/demo.sh --fresh starts it anew)"
else
  echo "Making the demo in $demo from the samples"
fi
if [[ ! -d "$demo" ]]; then
  mkdir -p "$demo"
  shopt -s nullglob
  cp -R "$root"/samples/* "$demo"/
fi

export VELDORIN_DRIVE_D=$demo
cd "$demo"
exec "$programs/bin/veldorin"
