#!/usr/bin/env bash
# The page's own time per frame of the browser view, in headless Chromium: kov alone with
# --serve on loopback, the page opened at phone and desktop sizes; for S seconds the page's
# data-cost of each frame (drawing the changed rectangles, looking at the rows they
# touched, laying out and copying the parts; the PNGs' decoding aside) is collected, and
# the median and the largest are printed per size.
# Usage: web_page.sh KOV [SECONDS=8]
set -eu
KOV_BIN=$(readlink -f "$1")
S=${2:-8}
SHOT=$(dirname "$(readlink -f "$0")")/../tests/web/page_shot.py
WORK=$(mktemp -d)
KOV_PID=""
cleanup() {
  [ -n "$KOV_PID" ] && kill "$KOV_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
export KOV_SERVE_TOKEN=page-page-page-page
(cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u KOV_SCREEN -u KOV "$KOV_BIN" -s3 "--serve=127.0.0.1:$PORT" </dev/null 2>/dev/null) &
KOV_PID=$!
until curl -sf -o /dev/null "http://127.0.0.1:$PORT/?token=$KOV_SERVE_TOKEN"; do sleep 0.1; done
collect="new Promise(function (done) {
  var costs = [];
  new MutationObserver(function () { costs.push(parseFloat(document.body.getAttribute('data-cost'))); })
    .observe(document.body, {attributes: true, attributeFilter: ['data-cost']});
  setTimeout(function () {
    costs.sort(function (a, b) { return a - b; });
    document.body.setAttribute('data-costs', costs.length + ' frames, median ' + costs[costs.length >> 1].toFixed(2) +
                               ' ms, largest ' + costs[costs.length - 1].toFixed(2) + ' ms');
    done();
  }, $S * 1000);
})"
for size in 360x640x3 412x915x3 915x412x3 1280x900x1; do
  IFS=x read -r w h dpr <<<"$size"
  line=$(SHOT_EVAL="$collect" SHOT_WAIT=data-costs SHOT_MOBILE=1 python3 "$SHOT" \
           "http://127.0.0.1:$PORT/?token=$KOV_SERVE_TOKEN" "$WORK/shot.png" "$w" "$h" "$dpr")
  read -r _ layout _ <<<"$(tail -n 1 <<<"$line")"
  echo "$size ($layout): $(head -n 1 <<<"$line")"
done
