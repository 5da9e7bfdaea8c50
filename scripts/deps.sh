#!/usr/bin/env bash
# Installs, through apt-get, whatever is missing of what kov needs:
#   deps.sh run   building and running it (the default)
#   deps.sh test  that, and what the whole test suite adds
set -euo pipefail
what="${1:-run}"
# Building and running: compiler and build tools, the window (SDL2), the glyphs (GNU
# Unifont), PNG pictures (libpng), the star place (ERFA), the browser view's HTTP server
# (libmicrohttpd), the translations (gettext's msgfmt), zone names with summer time (the
# date library's tz part, the system's tzdata) and the GPS receiver (gpsd's client library).
run_packages=(g++ cmake make pkg-config libsdl2-dev unifont libpng-dev liberfa-dev libmicrohttpd-dev gettext)
run_packages+=(libhowardhinnant-date-dev tzdata libgps-dev)
# The alignment mode (--align): FITS frames (cfitsio), JPEG frames (libjpeg), V4L2 and INDI
# cameras, and at run time the plate solver astrometry.net with its Tycho-2 index files
# for fields of about 1° to 30° (about 36 MB installed; the solver about 8 MB).
run_packages+=(libcfitsio-dev libjpeg62-turbo-dev libv4l-dev libindi-dev astrometry.net astrometry-data-tycho2-10-19)
# Testing adds: GoogleTest, Google Benchmark, clang with its sanitizer and fuzzer
# run-times (the fuzz preset), a fixed clock (faketime), terminals to drive and watch
# (tmux, xterm), an X server with its tools (Xvfb, xdotool, xwd, xwininfo), picture
# converters (netpbm), a browser for the web view (chromium), an HTTP client library to
# talk to its server (cpp-httplib) and ERFA for Python (python3-erfa), the yardstick of
# bench/table_rate.sh.
test_packages=(libgtest-dev libbenchmark-dev clang libclang-rt-14-dev faketime tmux xterm xvfb x11-apps
               x11-utils xdotool netpbm chromium python3 python3-erfa libcpp-httplib-dev)
# The function-size check of src/ runs clang-tidy.
test_packages+=(clang-tidy)
# The GPS test feeds gpsd (gpsd) from a recorded log (gpsfake, in gpsd-clients).
test_packages+=(gpsd gpsd-clients)
# The browser view shows its address as a QR code (libqrencode); the tests read the code
# back from the terminal's and the page's pictures (zbarimg, in zbar-tools).
run_packages+=(libqrencode-dev)
test_packages+=(zbar-tools)
# The window on X11 puts its picture and finds the window manager through Xlib.
run_packages+=(libx11-dev)
# bench/pacing.sh runs tty-clock beside kov.
test_packages+=(tty-clock)
# The alignment's tests add an INDI server with its camera simulator.
test_packages+=(indi-bin)
case "$what" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
