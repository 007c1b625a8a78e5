#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that are missing.
# Quick and silent when everything is present. With --build-only, only what building and
# running the programs needs (scripts/demo.sh): the test tools stay out.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config libncurses-dev)
test_packages=(
  libgtest-dev libvterm-dev
  faketime tmux attr
  ncurses-term            # terminal types beyond the base set (xterm-16color, for the colour tests)
  dosfstools              # a FAT image for the tests of the FAT attribute byte
  locales                 # localedef, for the tests in a Latin-1 locale
  dpkg-dev                # the Debian package and its library dependencies (cpack)
  lintian mandoc          # the package's and the manual pages' checks
  clang libclang-rt-dev   # the fuzz targets and the sanitizer build
  clang-format-14         # the style check (pinned: other versions lay code out differently)
  openssh-server sshfs    # one menu directory mounted twice, as two hosts on a file server
)
packages=("${build_packages[@]}")
if [[ "${1:-}" != --build-only ]]; then
  packages+=("${test_packages[@]}")
fi

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  if [[ "$status" != installed ]]; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
if ((EUID == 0)); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  # Without a terminal (CI) sudo must not wait for a password.
  if [[ -t 0 ]]; then as_root=(sudo); else as_root=(sudo -n); fi
else
  echo "Missing packages and no way to become root: ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
