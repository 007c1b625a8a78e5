#!/bin/sh
# Every manual page of the source tree reads cleanly: mandoc's lint and groff with all its
# warnings print nothing (a date the page header cannot parse, a long line, an unknown
# character escape or macro would each show here).
# Argument: the source directory.
set -eu
source=$1
failures=0
pages=$(find "$source/man" -name '*.[1-9]' | sort)
[ -n "$pages" ] || { echo "FAIL: no manual page under $source/man" >&2; exit 1; }
for page in $pages; do
  if command -v mandoc >/dev/null 2>&1; then
    findings=$(mandoc -T lint -W all "$page" 2>&1) || true
  else
    findings="mandoc is not installed (scripts/install-deps.sh installs it)"
  fi
  findings=$findings$(groff -ww -man -z "$page" 2>&1)
  if [ -n "$findings" ]; then
    echo "FAIL: $page: $findings" >&2
    failures=$((failures + 1))
  fi
  grep -q '^\.SH EX' "$page" || { echo "FAIL: $page has no examples" >&2; failures=$((failures + 1)); }
done
[ "$failures" -eq 0 ] || exit 1
echo "manual pages in order"
