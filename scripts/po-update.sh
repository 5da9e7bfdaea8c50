#!/usr/bin/env bash
# Brings po/*.po up to date with the texts of src/: extracts every msgid (the literals of
# tr("…") and textId("…")) with xgettext and merges them into each .po with msgmerge,
# which keeps the translations written so far and adds the new msgids with an empty msgstr.
#   po-update.sh         update po/*.po
#   po-update.sh --pot F write the extracted template to F only (the tests compare it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
extract() {
  (cd "$root" && find src -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
     xargs -0 xgettext --language=C++ --from-code=UTF-8 -k --keyword=tr --keyword=textId \
       --package-name=kov --package-version=1.41 --force-po --no-wrap --no-location --sort-output --output="$1")
  # No date in the header: a run that finds nothing new changes nothing, and two
  # branches that each add a text merge without a conflict in the header.
  sed -i '/^"POT-Creation-Date:/d; /^"Report-Msgid-Bugs-To:/d' "$1"
}
if [ "${1:-}" = "--pot" ]; then
  extract "$2"
  exit 0
fi
pot="$(mktemp --suffix=.pot)"
trap 'rm -f "$pot"' EXIT
extract "$pot"
for po in "$root"/po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap --no-location --sort-output "$po" "$pot"
done
