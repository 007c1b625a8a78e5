#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that are missing.
# Quick and silent when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libncurses-dev libgtest-dev libvterm-dev
  faketime tmux attr
  locales                 # localedef, for the tests in a Latin-1 locale
  dpkg-dev                # the Debian package and its library dependencies (cpack)
  clang libclang-rt-dev   # the fuzz targets and the sanitizer build
)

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
