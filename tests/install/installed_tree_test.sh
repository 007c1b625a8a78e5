#!/bin/sh
# `cmake --install` into a temporary prefix: every file in its place, the programs and the
# sample scripts executable, the programs answering --version and --help from there, the
# manual pages readable, and each installed sample set a sound menu by `veldorin --check`.
# Arguments: the cmake program and the build directory.
set -eu
cmake=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for file in share/man/man1/veldorin.1.gz share/man/man1/setupvld.1.gz share/man/man1/veldorin-fr.1.gz \
    share/man/man1/veldorin-en.1.gz share/man/fr/man1/veldorin-fr.1.gz share/man/fr/man1/setupvld.1.gz \
    share/man/man5/veldorin.conf.5.gz share/man/fr/man5/veldorin.conf.5.gz \
    share/doc/veldorin/README.md share/doc/veldorin/copyright share/doc/veldorin/changelog.gz \
    share/doc/veldorin/examples/veldorin.conf \
    share/veldorin/samples/ARRAY.VLD share/veldorin/samples/HELP.VLD share/veldorin/samples/AIDE.VLD \
    share/veldorin/samples/ADDHELP.VLD share/veldorin/samples/ADDAIDE.VLD \
    share/veldorin/kiosk/ARRAY.VLD share/veldorin/kiosk/HELP.VLD share/veldorin/kiosk/AIDE.VLD; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for script in "$prefix"/share/veldorin/samples/*.sh; do
  [ -x "$script" ] || fail "sample script $script is not executable"
done

for program in veldorin veldorin-fr veldorin-en setupvld; do
  path=$prefix/bin/$program
  if [ ! -x "$path" ]; then
    fail "bin/$program is not installed"
    continue
  fi
  version=$("$path" --version </dev/null) || fail "$program --version failed"
  case $version in
    "$program 1."*) ;;
    *) fail "$program --version said: $version" ;;
  esac
  "$path" --help </dev/null | grep -q "^Usage" || fail "$program --help gave no usage"
done

# The English page of an edition is the bilingual program's page.
for edition in veldorin-fr veldorin-en; do
  [ "$(readlink "$prefix/share/man/man1/$edition.1.gz")" = veldorin.1.gz ] ||
    fail "$edition.1.gz does not point at veldorin.1.gz"
done
if command -v man >/dev/null 2>&1; then
  for page in man1/veldorin.1 man1/veldorin-en.1 man1/setupvld.1 fr/man1/veldorin-fr.1 fr/man1/setupvld.1 \
      man5/veldorin.conf.5 fr/man5/veldorin.conf.5; do
    warnings=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/$page.gz" 2>&1 >/dev/null) || fail "man cannot show $page.gz"
    [ -z "$warnings" ] || fail "$page.gz: $warnings"
  done
fi

# Only the menu's own files among the samples: nothing of the repository (.gitattributes).
for file in $(cd "$prefix/share/veldorin" && find . -type f); do
  case $file in
    *.VLD | *.sh) ;;
    *) fail "share/veldorin/$file is not a file of a menu" ;;
  esac
done

# Each sample set as a menu of its own: with drive D: on it, only the missing configuration is
# left to report.
for set in samples kiosk; do
  demo=$prefix/demo-$set
  mkdir "$demo"
  cp "$prefix/share/veldorin/$set"/* "$demo"/
  report=$(cd "$demo" && env -u VELDORIN_DRIVE_C VELDORIN_DRIVE_D="$demo" "$prefix/bin/veldorin" --check) &&
    fail "--check found nothing missing in the $set"
  case $report in
    "VELDORIN.VLD: not found"*) ;;
    *) fail "the installed $set are not sound: $report" ;;
  esac
  [ "$(printf '%s\n' "$report" | wc -l)" -eq 1 ] || fail "the installed $set are not sound: $report"
done

[ "$failures" -eq 0 ] || exit 1
echo "installed tree in order"
