#!/bin/sh
# The layers the folders show, as the includes of each source file keep them:
#   - only host/ and hostfs/ include system headers: every other file of
#     foundations/, menu/ and setup/ includes the project's headers and the C++ standard
#     library's, whose names have neither a "." nor a "/" (<cstdio>, <string>); so no
#     <unistd.h>, <fcntl.h>, <sys/...>, <pwd.h>, <poll.h>, <termios.h>, terminfo or curses;
#   - hostfs/ includes only its own headers and the foundations' plain helpers (a
#     header of foundations/ with no .cpp beside it that includes nothing of the project), so
#     that no library stands below the file layer;
#   - the rest of foundations/ includes its own and hostfs/'s, never host/'s;
#   - host/ includes nothing of the programs;
#   - menu/ and setup/ include nothing of each other, and only their main.cpp includes host/.
# Nothing of any of them includes the tests'. Names each offending line and exits 1.
#   usage: layers_check.sh SOURCE_DIR
set -eu
root=${1:?usage: layers_check.sh SOURCE_DIR}
cd "$root"
for folder in basics foundations host hostfs menu setup; do
  if [ ! -d "$folder" ]; then
    echo "layers_check: $root has no $folder/" >&2
    exit 2
  fi
done

sources_in() { find "$@" -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort; }
above_host=$(find basics foundations menu setup \( -path host -o -path hostfs \) -prune \
  -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
if [ -z "$above_host" ] || [ -z "$(sources_in host hostfs)" ]; then
  echo "layers_check: no source files found in $root" >&2
  exit 2
fi

include='^[[:space:]]*#[[:space:]]*include[[:space:]]*'
offences=""
# rule DESCRIPTION FORBIDDEN ALLOWED FILES...: lines of FILES that match FORBIDDEN and not
# ALLOWED ("" allows none) break the rule.
rule() {
  description=$1 forbidden=$2 allowed=$3
  shift 3
  [ $# -gt 0 ] || return 0
  found=$(grep -nE "$forbidden" "$@" /dev/null || true)
  if [ -n "$allowed" ] && [ -n "$found" ]; then found=$(printf '%s\n' "$found" | grep -vE "$allowed" || true); fi
  if [ -n "$found" ]; then offences="$offences$description:
$found
"; fi
}


# shellcheck disable=SC2046,SC2086  # the file names have no blanks
{
  rule "System headers above the host layer (move the host calls into host/ or hostfs/)" \
    "$include<[^>]*[./][^>]*>" "" $above_host
  rule "basics/ includes only its own headers" "$include\"" "\"basics/[^/\"]+\"" $(sources_in basics)
  rule "hostfs/ includes only its own headers and basics/" \
    "$include\"" "\"(hostfs|basics)/[^/\"]+\"" $(sources_in hostfs)
  rule "foundations/ includes only its own headers, hostfs/'s and basics/" \
    "$include\"" "\"(foundations|hostfs|basics)/[^/\"]+\"" $(find foundations -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
  rule "host/ includes nothing of the programs or the tests" \
    "$include\"(menu|setup|tests)/" "" $(sources_in host)
  rule "menu/ includes nothing of setup/ or the tests" "$include\"(setup|tests)/" "" $(sources_in menu)
  rule "setup/ includes nothing of menu/ or the tests" "$include\"(menu|tests)/" "" $(sources_in setup)
  rule "Only a program's main.cpp includes host/" \
    "$include\"host/" "" $(sources_in menu setup | grep -vE '^(menu|setup)/main\.cpp$')
}

if [ -n "$offences" ]; then
  printf '%s' "$offences"
  exit 1
fi
echo "Each folder includes only what its layer may."
