#!/bin/sh
# The Debian package built by cpack: it holds the programs under /usr with their pages and
# samples, depends on the libraries they link, and the programs unpacked from it run.
# Arguments: the cpack program and the build directory.
set -eu
cpack=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

(cd "$work" && "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
package=$(ls "$work"/out/*.deb)
contents=$(dpkg-deb --contents "$package")
for file in ./usr/bin/veldorin ./usr/bin/veldorin-fr ./usr/bin/veldorin-en ./usr/bin/setupvld \
    ./usr/share/man/man1/veldorin.1 ./usr/share/man/man1/setupvld.1 ./usr/share/veldorin/samples/ARRAY.VLD \
    ./usr/share/doc/veldorin/examples/veldorin.conf; do
  printf '%s\n' "$contents" | grep -q " $file\$" || fail "the package lacks $file"
done
# The settings file is the administrator's to write: the package ships an example, no conffile.
if printf '%s\n' "$contents" | grep -q ' \./etc/'; then fail "the package installs under /etc"; fi
dpkg-deb --info "$package" conffiles >/dev/null 2>&1 && fail "the package has conffiles"
# Every shared library the programs load comes from a package the package depends on:
# the C library always, curses only where the programs were linked with the shared one.
depends=$(dpkg-deb --field "$package" Depends)
case $depends in
  *libc6*) ;;
  *) fail "the package does not depend on the C library: $depends" ;;
esac
if objdump -p "$build/menu/veldorin" | grep -q 'NEEDED.*libncursesw'; then
  case $depends in
    *libncursesw6*) ;;
    *) fail "the programs load ncursesw but the package does not depend on it: $depends" ;;
  esac
fi
[ "$(dpkg-deb --field "$package" Package)" = veldorin ] || fail "the package is not named veldorin"

dpkg-deb -x "$package" "$work/root"
for program in veldorin veldorin-fr veldorin-en setupvld; do
  "$work/root/usr/bin/$program" --version </dev/null | grep -q "^$program 1\." || fail "$program from the package does not run"
done

[ "$failures" -eq 0 ] || exit 1
echo "package in order: $(basename "$package")"
