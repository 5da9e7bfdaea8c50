#!/usr/bin/env bash
# Installs what is missing, builds kov and runs the whole test suite: the optimised
# build, then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
"$here/deps.sh" test
"$here/build.sh" release
ctest --preset release -j"$(nproc)"
"$here/build.sh" sanitize
ctest --preset sanitize -j"$(nproc)"
# The fuzz targets, each for a bounded time (clang's libFuzzer).
"$here/build.sh" fuzz --target kov_fuzzers
ctest --preset fuzz -j"$(nproc)"
