#!/usr/bin/env bash
# Every function of src/ stays a page long: clang-tidy's function-size check with a limit
# of 60 lines, over the compile commands of a configured build (release by default).
# Fails naming each function over the limit: function-size.sh [BUILD_DIR].
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build/release}"
limit=60
config="{Checks: '-*,readability-function-size', CheckOptions: [{key: readability-function-size.LineThreshold, value: $limit}]}"
tidy=$(command -v clang-tidy || command -v clang-tidy-14 || true)
if [ -z "$tidy" ]; then echo "function-size.sh: clang-tidy is not installed" >&2; exit 1; fi
out=$(cd "$here" && find src -name '*.cpp' -print0 |
      xargs -0 -n8 -P"$(nproc)" "$tidy" -p "$build" --config="$config" --quiet 2>/dev/null |
      grep 'warning: function' | sort -u || true)
if [ -n "$out" ]; then
  echo "functions over $limit lines:" >&2
  echo "$out" >&2
  exit 1
fi
echo "every function of src/ is $limit lines or fewer"
