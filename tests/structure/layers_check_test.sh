#!/bin/sh
# The check of the layers on small trees of its own: it passes a tree that keeps every rule,
# and fails, naming the file, each line planted against one of them.
#   usage: layers_check_test.sh CHECK_SCRIPT
set -eu
check=${1:?usage: layers_check_test.sh CHECK_SCRIPT}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A tree that keeps the rules, each folder including what its layer may.
mkdir -p "$scratch/basics" "$scratch/foundations" "$scratch/host" "$scratch/hostfs" "$scratch/menu" "$scratch/setup"
printf '#include <unistd.h>\n#include <term.h>\n#include "foundations/console.h"\n#include "hostfs/files.h"\n#include "host/clock.h"\n' \
  >"$scratch/host/terminal.cpp"
printf '#include <sys/stat.h>\n#include <string>\n#include "hostfs/files.h"\n#include "basics/ascii.h"\n' \
  >"$scratch/hostfs/files.cpp"
# A plain helper, which every layer may use.
printf '#pragma once\n#include <cstdint>\n' >"$scratch/basics/ascii.h"
printf '#pragma once\n' >"$scratch/foundations/numbers.h"
printf '#include "foundations/numbers.h"\n' >"$scratch/foundations/numbers.cpp"
printf '#pragma once\n#include "foundations/console.h"\n' >"$scratch/foundations/cp437.h"
printf '#include <string>\n#include <cstdio>\n#include "foundations/console.h"\n#include "hostfs/files.h"\n' \
  >"$scratch/foundations/console.cpp"
printf '#include <vector>\n#include "menu/menu_state.h"\n#include "foundations/dos.h"\n#include "hostfs/drives.h"\n' \
  >"$scratch/menu/launch.cpp"
printf '#include "start/program_start.h"\n#include "menu/main_loop.h"\n' >"$scratch/menu/main.cpp"
printf '#include <memory>\n#include "setup/setup_program.h"\n' >"$scratch/setup/colours.h"
printf '#include "start/program_start.h"\n' >"$scratch/setup/main.cpp"
sh "$check" "$scratch" >/dev/null || fail "a tree that keeps every rule was refused: $(sh "$check" "$scratch")"

while IFS='|' read -r file line; do
  cp "$scratch/$file" "$scratch/$file.kept"
  printf '%s\n' "$line" >>"$scratch/$file"
  status=0
  output=$(sh "$check" "$scratch") || status=$?
  [ "$status" -eq 1 ] || fail "'$line' in $file: exit status $status, not 1"
  case $output in
    *"$file:"*) ;;
    *) fail "'$line' in $file: the report does not name the file: $output" ;;
  esac
  mv "$scratch/$file.kept" "$scratch/$file"
done <<'PLANTS'
menu/launch.cpp|#include <unistd.h>
setup/colours.h|  #  include <sys/stat.h>
foundations/console.cpp|#include <ncursesw/curses.h>
foundations/console.cpp|#include <poll.h>
hostfs/files.cpp|#include "foundations/dos.h"
hostfs/files.cpp|#include "foundations/numbers.h"
basics/ascii.h|#include "foundations/console.h"
foundations/console.cpp|#include "host/terminal.h"
foundations/console.cpp|#include "menu/menu_state.h"
host/terminal.cpp|#include "menu/menu_state.h"
host/terminal.cpp|#include "tests/support/fake_machine.h"
menu/launch.cpp|#include "setup/setup_program.h"
menu/launch.cpp|#include "host/child.h"
setup/colours.h|#include "menu/item_table.h"
setup/colours.h|#include "host/terminal.h"
PLANTS

status=0
sh "$check" "$scratch/missing" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a source directory without the folders: exit status $status, not 2"
echo "The check passes a tree that keeps the layers and fails each planted include."
