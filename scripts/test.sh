#!/usr/bin/env bash
# Installs what is missing, builds kov and runs the whole test suite: the optimised
# build, then the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here/.."
# Each step's time on standard error, so that a slow one shows in the log.
step() {
  local start=$SECONDS
  "$@"
  echo "test.sh: $* took $((SECONDS - start)) s" >&2
}
step "$here/deps.sh" test
step "$here/build.sh" release
step ctest --preset release -j"$(nproc)"
step "$here/build.sh" sanitize
step ctest --preset sanitize -j"$(nproc)"
# The fuzz targets, each for a bounded time (clang's libFuzzer).
step "$here/build.sh" fuzz --target kov_fuzzers
step ctest --preset fuzz -j"$(nproc)"
echo "test.sh: all steps passed in $SECONDS s" >&2
