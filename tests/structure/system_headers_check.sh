#!/bin/sh
# Only the host folders speak to Linux. A source file of foundations/, menu/ or setup/ outside
# foundations/host/ and foundations/hostfs/ includes the project's own headers and the C++
# standard library's, never a system header: no <unistd.h>, <fcntl.h>, <sys/...>, <pwd.h>,
# <poll.h>, <termios.h>, terminfo's <term.h> or curses. The standard library's headers are the
# ones whose name has neither a "." nor a "/" (<cstdio>, <string>), so anything else between
# angle brackets is the host's. Names each offending line and exits 1.
#   usage: system_headers_check.sh SOURCE_DIR
set -eu
root=${1:?usage: system_headers_check.sh SOURCE_DIR}
cd "$root"
for folder in foundations menu setup foundations/host foundations/hostfs; do
  if [ ! -d "$folder" ]; then
    echo "system_headers_check: $root has no $folder/" >&2
    exit 2
  fi
done

sources=$(find foundations menu setup \( -path foundations/host -o -path foundations/hostfs \) -prune \
  -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sort)
if [ -z "$sources" ]; then
  echo "system_headers_check: no source files above the host folders in $root" >&2
  exit 2
fi

# shellcheck disable=SC2086  # the file names have no blanks
offending=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]*[./][^>]*>' $sources || true)
if [ -n "$offending" ]; then
  echo "System headers above the host layer (move the host calls into foundations/host/ or foundations/hostfs/):"
  echo "$offending"
  exit 1
fi
echo "No system header above the host layer ($(echo "$sources" | wc -l) files)."
