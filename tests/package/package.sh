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
check "install puts the modules in lib/kov" "ls '$p'/lib*/kov/kov-web.so '$p'/lib*/kov/kov-gps.so >/dev/null"

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
# served PROGRAM: the browser view alone on a free port, ended by SIGTERM once it has
# announced its address (or after 20 s); what it said on standard error.
served() {
  rm -f "$work/served"
  env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN KOV_SERVE_TOKEN=package-test-t0ken-1234 \
    "$1" --serve=127.0.0.1:"$(free_port)" </dev/null >/dev/null 2>"$work/served" &
  local pid=$! i
  for i in $(seq 1 200); do
    grep -q 'http://\|kov:' "$work/served" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  cat "$work/served"
}
check "the installed kov finds its browser view module" "served '$p/bin/kov' | grep -q 'http://127.0.0.1:'"

(cd "$build" && cpack -B "$work/deb" >/dev/null 2>&1)
deb=$(ls "$work"/deb/kov_*.deb 2>/dev/null | head -1)
check "cpack makes a Debian package" "[ -n '$deb' ]"
if [ -n "$deb" ]; then
  dpkg-deb -x "$deb" "$work/root"
  check "the package holds /usr/bin/kov" "[ -x '$work/root/usr/bin/kov' ]"
  check "the package depends on the C++ runtime" "dpkg-deb -f '$deb' Depends | grep -q libstdc++"
  check "the package needs none of the modules' libraries" \
    "! dpkg-deb -f '$deb' Depends | grep -E -q 'sdl|x11|microhttpd|gps|cfitsio|indi|jpeg|v4l'"
  check "the package recommends the window and the browser view" \
    "dpkg-deb -f '$deb' Recommends | grep -q 'kov-window, kov-web'"
  check "the packaged kov runs" "'$work/root/usr/bin/kov' -h | grep -q 'KOV.EXE  ver. 1.41'"
  check "the packaged kov alone names the package of a module" \
    "served '$work/root/usr/bin/kov' | grep -q 'needs the Debian package kov-web'"
  check "the packaged kov alone gives a read-out" "'$work/root/usr/bin/kov' --once | grep -q '^finderHourAngle: '"
  for module in window:sdl web:microhttpd gps:gps camera:cfitsio; do
    name=${module%%:*} lib=${module#*:}
    mdeb=$(ls "$work"/deb/kov-"$name"_*.deb 2>/dev/null | head -1)
    check "kov-$name depends on kov and its library" \
      "[ -n '$mdeb' ] && dpkg-deb -f '$mdeb' Depends | grep -q 'kov (= ' && dpkg-deb -f '$mdeb' Depends | grep -q '$lib'"
    [ -n "$mdeb" ] && dpkg-deb -x "$mdeb" "$work/root"
  done
  check "the packaged kov with kov-web serves" "served '$work/root/usr/bin/kov' | grep -q 'http://127.0.0.1:'"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
