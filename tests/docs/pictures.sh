#!/usr/bin/env bash
# Every picture of the screen that the README and the guides show is what its command in
# docs/developing.md ("Pictures") makes today: each command is run as written, with the
# picture written to a scratch folder, and the two are compared dot for dot.
# Usage: pictures.sh SOURCE-DIR path/to/kov-screenshot
set -u
SRC=$(readlink -f "$1")
S=$(readlink -f "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$SRC"
failed=0
bad() { echo "FAILED - $1"; failed=$((failed + 1)); }

# The pictures made elsewhere: the browser view's, taken of the page in a browser.
made_elsewhere=" web-360x640.png web-412x915.png web-915x412.png "

commands=$(sed -n '/^## Pictures/,/^## /p' docs/developing.md | sed -n 's/^    \(\$S .*\)$/\1/p')
made=" "
while IFS= read -r command; do
  name=$(grep -o 'docs/pictures/[A-Za-z0-9_-]*\.png' <<<"$command" | head -1)
  name=${name#docs/pictures/}
  [ -n "$name" ] || { bad "no picture named in: $command"; continue; }
  made="$made$name "
  if ! eval "${command//docs\/pictures\//$WORK/}" >"$WORK/log" 2>&1; then
    bad "$name: the command failed: $command"; sed 's/^/    | /' "$WORK/log"; continue
  fi
  if cmp -s <(pngtopnm "$WORK/$name") <(pngtopnm "docs/pictures/$name"); then
    echo "ok - $name is what its command makes"
  else
    bad "$name is no longer what its command makes ($command); remake it with that command and look at it"
  fi
done <<<"$commands"

# Each picture shown has its command (or is one of those made elsewhere).
for page in README.md docs/*.md; do
  for picture in $(grep -o '](\(docs/\)\?pictures/[A-Za-z0-9_-]*\.png)' "$page" | sed 's#.*pictures/##; s#)##'); do
    case "$made$made_elsewhere" in
      *" $picture "*) ;;
      *) bad "$page shows $picture, which has no command in docs/developing.md" ;;
    esac
  done
done
[ "$failed" -eq 0 ]
