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
  what="started afresh from the samples"
elif [[ -d "$demo" ]]; then
  what="kept as the last run left it"
else
  what="made from the samples"
fi
if [[ ! -d "$demo" ]]; then
  mkdir -p "$demo"
  # The menu's own files only: the front desk's set (samples/kiosk) is a menu of its own.
  cp "$root"/samples/*.VLD "$root"/samples/*.sh "$demo"/
fi
# Said before the menu covers the screen and again after it, where it stays.
note="The demo in $demo was $what; scripts/demo.sh --fresh starts it anew."
echo "$note"

export VELDORIN_DRIVE_D=$demo
status=0
# The directory on the command line: a menu_directory in the settings must not take the demo
# elsewhere.
"$programs/bin/veldorin" "$demo" || status=$?
echo "$note"
exit "$status"
