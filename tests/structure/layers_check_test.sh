#!/bin/sh
# The check of the layers on a small tree of its own, under the table of the real
# ARCHITECTURE.md: it passes a tree that keeps every rule, and fails, naming the file and the
# rule, each line planted against one of them.
#   usage: layers_check_test.sh CHECK_SCRIPT ARCHITECTURE_MD
set -eu
check=${1:?usage: layers_check_test.sh CHECK_SCRIPT ARCHITECTURE_MD}
architecture=${2:?usage: layers_check_test.sh CHECK_SCRIPT ARCHITECTURE_MD}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# put FILE LINES...: FILE of the scratch tree made of LINES.
put() {
  file=$scratch/$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\n' "$@" >"$file"
}

# A tree that keeps the rules, each folder including what its layer may.
cp "$architecture" "$scratch/ARCHITECTURE.md"
put basics/ascii.h '#pragma once' '#include <cstdint>'
put hostfs/files.h '#pragma once' '#include "basics/ascii.h"'
put hostfs/files.cpp '#include <sys/stat.h>' '#include "hostfs/files.h"'
put foundations/platform.h '#pragma once' '#include "basics/ascii.h"'
put foundations/console.h '#pragma once' '#include "foundations/platform.h"'
put foundations/console.cpp '#include <string>' '#include "foundations/console.h"' '#include "hostfs/files.h"'
put foundations/screen_kit.h '#pragma once' '#include "foundations/console.h"'
put foundations/screen_kit.cpp '#include "foundations/screen_kit.h"' '#include "foundations/console.h"'
put host/terminal.h '#pragma once' '#include "foundations/platform.h"'
put host/terminal.cpp '#include <unistd.h>' '#include <term.h>' '#include "host/terminal.h"' '#include "hostfs/files.h"'
put host/child.h '#pragma once'
put host/child.cpp '#include <spawn.h>' '#include "host/child.h"'
put start/program_start.h '#pragma once' '#include <string>'
put start/program_start.cpp '#include "start/program_start.h"' '#include "host/terminal.h"' '#include "foundations/console.h"'
put menu/menu_state.h '#pragma once' '#include <vector>' '#include "foundations/console.h"'
put menu/help.cpp '#include "menu/menu_state.h"' '#include "hostfs/files.h"' '#include "basics/ascii.h"'
put menu/main.cpp '#include "start/program_start.h"' '#include "host/child.h"' '#include "menu/menu_state.h"'
put setup/setup_program.h '#pragma once' '#include <memory>'
put setup/colours.cpp '#include "setup/setup_program.h"' '#include "foundations/console.h"'
put setup/main.cpp '#include "start/program_start.h"' '#include "host/terminal.h"' '#include "setup/setup_program.h"'
put tests/support/fake_machine.h '#pragma once' '#include "foundations/platform.h"' '#include <term.h>'
put build/release/CMakeFiles/compiler_id.cpp '#include <unistd.h>'
output=$(sh "$check" "$scratch") || fail "a tree that keeps every rule was refused: $output"

# FILE|LINE|WORDS OF THE RULE IT BREAKS
while IFS='|' read -r file line rule; do
  cp "$scratch/$file" "$scratch/$file.kept"
  printf '%s\n' "$line" >>"$scratch/$file"
  status=0
  output=$(sh "$check" "$scratch") || status=$?
  [ "$status" -eq 1 ] || fail "'$line' in $file: exit status $status, not 1"
  case $output in
    *"$rule"*"$file:"*) ;;
    *) fail "'$line' in $file: the report does not name the file under '$rule': $output" ;;
  esac
  mv "$scratch/$file.kept" "$scratch/$file"
done <<'PLANTS'
menu/help.cpp|#include "unistd.h"|A quoted include names a file of the repository
setup/colours.cpp|#include "../foundations/host/terminal.h"|A quoted include names a file of the repository
setup/colours.cpp|#include "../host/terminal.h"|A quoted include names a file of the repository
menu/help.cpp|#include "menu/../host/child.h"|A quoted include names a file of the repository
menu/help.cpp|#include "./menu/menu_state.h"|A quoted include names a file of the repository
menu/help.cpp|#include "menu_state.h"|A quoted include names a file of the repository
host/child.cpp|#include <term.h>|Only the terminal files
hostfs/files.cpp|#include <ncursesw/curses.h>|Only the terminal files
start/program_start.cpp|#include <ncurses.h>|Only the terminal files
foundations/console.cpp|#include <termcap.h>|Only the terminal files
menu/help.cpp|#include <unistd.h>|System headers in menu/
setup/colours.cpp|  #  include <sys/stat.h>|System headers in setup/
foundations/console.cpp|#include <poll.h>|System headers in foundations/
basics/ascii.h|#include <stdint.h>|System headers in basics/
menu/main.cpp|#include <fcntl.h>|System headers in menu/main.cpp
basics/ascii.h|#include "foundations/console.h"|basics/ may include only
hostfs/files.cpp|#include "foundations/console.h"|hostfs/ may include only
foundations/console.cpp|#include "host/terminal.h"|foundations/ may include only
foundations/console.cpp|#include "menu/menu_state.h"|foundations/ may include only
host/terminal.cpp|#include "foundations/console.h"|host/ may include only
host/terminal.cpp|#include "start/program_start.h"|host/ may include only
host/terminal.cpp|#include "menu/menu_state.h"|host/ may include only
host/terminal.cpp|#include "tests/support/fake_machine.h"|host/ may include only
start/program_start.cpp|#include "menu/menu_state.h"|start/ may include only
menu/help.cpp|#include "setup/setup_program.h"|menu/ may include only
menu/help.cpp|#include "host/child.h"|menu/ may include only
menu/help.cpp|#include "start/program_start.h"|menu/ may include only
menu/main.cpp|#include "setup/setup_program.h"|menu/main.cpp may include only
setup/colours.cpp|#include "menu/menu_state.h"|setup/ may include only
setup/colours.cpp|#include "host/terminal.h"|setup/ may include only
foundations/console.h|#include "foundations/screen_kit.h"|Modules that include each other
foundations/console.cpp|#include "foundations/screen_kit.h"|Modules that include each other
PLANTS

# A folder of sources that the table does not name.
put gui/window.cpp '#include <X11/Xlib.h>'
status=0
output=$(sh "$check" "$scratch") || status=$?
[ "$status" -eq 1 ] || fail "a folder the table does not name: exit status $status, not 1"
case $output in *gui/*) ;; *) fail "a folder the table does not name is not named: $output" ;; esac
rm -r "$scratch/gui"

# No table to keep, and no tree at all.
mv "$scratch/ARCHITECTURE.md" "$scratch/ARCHITECTURE.kept"
status=0
sh "$check" "$scratch" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a tree without ARCHITECTURE.md: exit status $status, not 2"
mv "$scratch/ARCHITECTURE.kept" "$scratch/ARCHITECTURE.md"
status=0
sh "$check" "$scratch/missing" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a source directory that is not there: exit status $status, not 2"
echo "The check passes a tree that keeps the layers and fails each planted include."
