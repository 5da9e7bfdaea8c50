#!/usr/bin/env bash
# The layers of src/, low to high, and what each may include besides itself. This is the
# design's table of contents: records every layer shares; the texts in each language; the
# emulated PC; what the program asks of the host; the program itself, low to high; the
# host's adapters; main.
# Any include of src/ against it fails the check, naming the file and the line.
set -euo pipefail
layers='
records:
lang: records
machine: records lang
platform: records lang machine
astro: records lang
align: records lang astro
reticle: records lang machine platform astro
display: records lang machine platform astro reticle align
sites: records lang machine platform astro display
hardcopy: records lang machine platform
control: records lang machine platform astro align reticle display sites hardcopy
host: records lang machine platform
main.cpp: records lang machine platform astro align reticle display sites hardcopy control host
'
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
declare -A allowed
while IFS=: read -r layer below; do
  [ -n "$layer" ] && allowed[$layer]=" $layer $below "
done <<<"$layers"
status=0
while IFS= read -r -d '' file; do
  rel="${file#"$src"/}"
  layer="${rel%%/*}"
  if [ -z "${allowed[$layer]+set}" ]; then
    echo "$rel: the folder '$layer' is not in the layer table of scripts/layers.sh" >&2
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    case "$target" in */*) ;; *) continue ;; esac  # a file beside it
    to="${target%%/*}"
    if [[ "${allowed[$layer]}" != *" $to "* ]]; then
      echo "$rel:$line: $layer includes $target, from a layer it may not use" >&2
      status=1
    fi
  done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ { match($0, /"[^"]*"/); print FNR ":" substr($0, RSTART + 1, RLENGTH - 2) }' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
[ $status -eq 0 ] && echo "layers: every include of src/ keeps to the layer table"
exit $status
