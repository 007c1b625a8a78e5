#!/usr/bin/env bash
# The style the tree keeps: every C++ file of the repository as clang-format 14 formats it
# under .clang-format. Names each file it would change and exits 1. The version is pinned:
# other versions of clang-format lay out the same code differently.
#   usage: scripts/check-style.sh [--fix]   (--fix formats those files in place)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
format=clang-format-14
if ! command -v "$format" >/dev/null 2>&1; then
  echo "check-style: $format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
cd "$root"
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [[ "${1:-}" == --fix ]]; then
  "$format" -i -- "${files[@]}"
  exit 0
fi
unformatted=()
for file in "${files[@]}"; do
  if ! "$format" --dry-run --Werror -- "$file" >/dev/null 2>&1; then unformatted+=("$file"); fi
done
if ((${#unformatted[@]} > 0)); then
  echo "Files that clang-format 14 would change (scripts/check-style.sh --fix formats them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "All ${#files[@]} C++ files keep the style of .clang-format."
