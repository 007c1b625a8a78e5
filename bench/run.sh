#!/usr/bin/env bash
# The benchmark suite in one invocation: builds the programs optimised, installs the peers the
# terminal benchmark compares with (dialog, whiptail, pdmenu) when they are missing, then runs the
# terminal benchmark, the backup count's walk against find and the menus on one directory, on one
# host and on two. Prints figures and writes them
# as Markdown to the build directory; never fails on a figure.
#
#   bench/run.sh [--quick] [terminal_bench flags...]
#
# --quick: 3 runs, 1 warm-up, 10 s at rest and no walk, to try the harness out. Other flags go to
# terminal_bench (see its --help). VELDORIN_BENCH_DIR sets the build directory.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VELDORIN_BENCH_DIR:-$root/build/benchmarks}

quick=0
terminal_flags=()
for argument in "$@"; do
  if [[ $argument == --quick ]]; then
    quick=1
  else
    terminal_flags+=("$argument")
  fi
done
if ((quick)); then
  terminal_flags=(--runs 3 --warmup 1 --rest-seconds 10 "${terminal_flags[@]}")
fi

# The peers: only here, never in the build or the tests.
missing=()
for package in dialog whiptail pdmenu; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
  if ((EUID == 0)); then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo -n)
  else
    as_root=(false)
  fi
  echo "Installing the peers: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get update -qq >&2 || true
  # One at a time: a peer the archive lacks leaves only itself out.
  for package in "${missing[@]}"; do
    if ! DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends \
         "$package" >&2; then
      echo "Could not install $package; the table leaves it out." >&2
    fi
  done
fi

# The programs as the package builds them: optimised for size (see CMakeLists.txt).
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVELDORIN_TESTS=OFF \
  -DVELDORIN_STATIC_PROGRAMS=OFF >/dev/null
cmake --build "$build" --target veldorin terminal_bench backup_walk shared_directory_bench >/dev/null
# The menu linked with its own terminfo and C++ runtime, beside the shared build a distribution makes.
cmake -S "$root" -B "$build-static" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DVELDORIN_TESTS=OFF \
  -DVELDORIN_BENCH=OFF -DVELDORIN_STATIC_PROGRAMS=ON >/dev/null
cmake --build "$build-static" --target veldorin >/dev/null

results=$build/results
mkdir -p "$results"
"$build/bench/terminal/terminal_bench" --menu "$build/menu/veldorin" --menu-static "$build-static/menu/veldorin" \
  --markdown "$results/terminal.md" "${terminal_flags[@]}"
if ((!quick)); then
  echo
  # Cold runs need a loop-mounted image, so root.
  cold=()
  ((EUID == 0)) && cold=(--cold "$build/walk-image")
  "$build/bench/backup_walk" --markdown "$results/walk.md" "${cold[@]}"
  echo
  "$build/bench/shared_directory/shared_directory_bench" --menu "$build/menu/veldorin" | tee "$results/shared_directory.txt"
  echo
  # Two sshfs mounts of one directory: root (or FUSE and sshd for this user) needed; it says so.
  "$build/bench/shared_directory/shared_directory_bench" --menu "$build/menu/veldorin" --two-hosts |
    tee "$results/two_hosts.txt"
fi
echo
echo "Markdown in $results"
