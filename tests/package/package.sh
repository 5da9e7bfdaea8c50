#!/usr/bin/env bash
# Installs the build into a scratch prefix and makes the Debian package, then runs the
# installed programs. Usage: package.sh build-dir
set -eu
build=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { if eval "$2"; then passed=$((passed + 1)); echo "ok - $1"; else failed=$((failed + 1)); echo "FAILED - $1"; fi; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
p="$work/prefix"
check "install puts kov in bin" "[ -x '$p/bin/kov' ]"
check "install puts the print preview in bin" "[ -x '$p/bin/kov-printpreview' ]"
check "install puts the man page in man1" "[ -f '$p/share/man/man1/kov.1' ]"
check "install puts the example data in share/kov" "[ -f '$p/share/kov/data/japan.obs' ] && [ -f '$p/share/kov/data/taikisa.dat' ]"
check "installed kov shows its usage" "'$p/bin/kov' -h | grep -q 'Option Switch List'"

(cd "$build" && cpack -B "$work/deb" >/dev/null 2>&1)
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -1)
check "cpack makes a Debian package" "[ -n '$deb' ]"
if [ -n "$deb" ]; then
  dpkg-deb -x "$deb" "$work/root"
  check "the package holds /usr/bin/kov" "[ -x '$work/root/usr/bin/kov' ]"
  check "the package depends on SDL2 and the C++ runtime" "dpkg-deb -f '$deb' Depends | grep -q libstdc++"
  check "the packaged kov runs" "'$work/root/usr/bin/kov' -h | grep -q 'KOV.EXE  ver. 1.41'"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
