#!/usr/bin/env bash
# Installs what is missing, builds kov and starts it with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/deps.sh" run
"$here/build.sh" release >&2
exec "$here/../build/release/kov" "$@"
