#!/usr/bin/env bash
# Configures and builds one preset (release by default): build.sh [PRESET [--target NAME]].
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
shift || true
cmake --preset "$preset" >/dev/null
# Further arguments are passed on (--target NAME builds one target only).
cmake --build --preset "$preset" -j"$(nproc)" "$@"
