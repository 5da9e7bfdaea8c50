#!/usr/bin/env bash
# Installs, through apt-get, whatever of kov's build and test needs is missing.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libbenchmark-dev libsdl2-dev liberfa-dev unifont
          clang libclang-rt-14-dev faketime tmux xvfb zlib1g-dev x11-apps netpbm xdotool
          libcpp-httplib-dev  # the browser view (running)
          chromium python3)   # the browser view's page test (testing only)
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
