#!/bin/sh
# The Debian package built by cpack: it holds the programs under /usr with their pages and
# samples, depends on the libraries they link, passes lintian, registers the menu's editions
# as login shells, and the programs unpacked from it run.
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
    ./usr/share/man/man1/veldorin.1.gz ./usr/share/man/man1/setupvld.1.gz \
    ./usr/share/man/fr/man1/veldorin-fr.1.gz ./usr/share/man/fr/man1/setupvld.1.gz \
    ./usr/share/man/man5/veldorin.conf.5.gz ./usr/share/man/fr/man5/veldorin.conf.5.gz \
    ./usr/share/doc/veldorin/copyright ./usr/share/doc/veldorin/changelog.gz \
    ./usr/share/veldorin/samples/ARRAY.VLD ./usr/share/doc/veldorin/examples/veldorin.conf; do
  printf '%s\n' "$contents" | grep -q " $file\$" || fail "the package lacks $file"
done
# The settings file is the administrator's to write: the package ships an example, no conffile.
if printf '%s\n' "$contents" | grep -q ' \./etc/'; then fail "the package installs under /etc"; fi
dpkg-deb --info "$package" conffiles >/dev/null 2>&1 && fail "the package has conffiles"
# Every shared library the programs load comes from a package the package depends on.
depends=$(dpkg-deb --field "$package" Depends)
for soname in $(objdump -p "$build/menu/veldorin" "$build/setup/setupvld" | awk '/NEEDED/ { print $2 }' | sort -u); do
  # A library of several architectures has several owners (libc6 and libc6-i386): one of them
  # being depended on is enough.
  owners=$(dpkg-query -S "*/$soname" 2>/dev/null | cut -d: -f1 | sort -u)
  [ -n "$owners" ] || continue
  found=no
  for owner in $owners; do
    case ", $depends" in
      *", $owner "* | *", $owner,"* | *", $owner") found=yes ;;
    esac
  done
  [ "$found" = yes ] || fail "the programs load $soname from $(echo $owners) but the package does not depend on it: $depends"
done
[ "$(dpkg-deb --field "$package" Package)" = veldorin ] || fail "the package is not named veldorin"

# A distribution's checks: no error and no warning, also among the pedantic ones.
if command -v lintian >/dev/null 2>&1; then
  findings=$(lintian --pedantic "$package" 2>/dev/null) || true
  case $findings in
    *"E: "* | *"W: "* | *"P: "*) fail "lintian: $findings" ;;
  esac
else
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi

# The maintainer scripts register the three editions as login shells and take them back.
dpkg-deb -e "$package" "$work/control"
mkdir "$work/tools"
for tool in add-shell remove-shell; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$work/shells.log" >"$work/tools/$tool"
  chmod +x "$work/tools/$tool"
done
PATH=$work/tools:$PATH sh "$work/control/postinst" configure || fail "postinst configure failed"
PATH=$work/tools:$PATH sh "$work/control/postrm" upgrade || fail "postrm upgrade failed"
PATH=$work/tools:$PATH sh "$work/control/postrm" remove || fail "postrm remove failed"
expected='add-shell /usr/bin/veldorin
add-shell /usr/bin/veldorin-fr
add-shell /usr/bin/veldorin-en
remove-shell /usr/bin/veldorin
remove-shell /usr/bin/veldorin-fr
remove-shell /usr/bin/veldorin-en'
[ "$(cat "$work/shells.log")" = "$expected" ] || fail "the maintainer scripts did: $(cat "$work/shells.log")"

dpkg-deb -x "$package" "$work/root"
for program in veldorin veldorin-fr veldorin-en setupvld; do
  "$work/root/usr/bin/$program" --version </dev/null | grep -q "^$program 1\." || fail "$program from the package does not run"
done

[ "$failures" -eq 0 ] || exit 1
echo "package in order: $(basename "$package")"
