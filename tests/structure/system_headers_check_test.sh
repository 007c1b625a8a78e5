#!/bin/sh
# The check of system headers on small trees of its own: it passes a tree whose host folders
# alone include system headers, and fails one where a file above them does, naming that file.
#   usage: system_headers_check_test.sh CHECK_SCRIPT
set -eu
check=${1:?usage: system_headers_check_test.sh CHECK_SCRIPT}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$scratch/foundations/host" "$scratch/foundations/hostfs" "$scratch/menu" "$scratch/setup"
printf '#include <unistd.h>\n#include <term.h>\n' >"$scratch/foundations/host/terminal.cpp"
printf '#include <sys/stat.h>\n' >"$scratch/foundations/hostfs/files.cpp"
printf '#include <string>\n#include <cstdio>\n#include "foundations/hostfs/files.h"\n' >"$scratch/foundations/console.cpp"
printf '#include <vector>\n' >"$scratch/menu/main.cpp"
printf '#include <memory>\n' >"$scratch/setup/main.h"
sh "$check" "$scratch" >/dev/null || fail "a tree with system headers only in the host folders was refused"

for plant in 'menu/main.cpp:#include <unistd.h>' 'setup/main.h:  #  include <sys/stat.h>' \
             'foundations/console.cpp:#include <ncursesw/curses.h>' 'foundations/console.cpp:#include <poll.h>'; do
  file=${plant%%:*}
  line=${plant#*:}
  cp "$scratch/$file" "$scratch/$file.kept"
  printf '%s\n' "$line" >>"$scratch/$file"
  status=0
  output=$(sh "$check" "$scratch") || status=$?
  [ "$status" -eq 1 ] || fail "'$line' in $file: exit status $status, not 1"
  case $output in
    *"$file"*) ;;
    *) fail "'$line' in $file: the report does not name the file: $output" ;;
  esac
  mv "$scratch/$file.kept" "$scratch/$file"
done

status=0
sh "$check" "$scratch/missing" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "a source directory without the folders: exit status $status, not 2"
echo "The check passes the host folders' system headers and fails each planted one."
