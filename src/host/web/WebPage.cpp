#include "host/web/WebPage.h"

namespace kov::web {
namespace {

// The screen canvas holds the 640 x 400 picture; each event carries changed rectangles as
// PNG, drawn in the order they came. A new stream starts with the whole picture, so a
// reconnection or a change of tint needs nothing else.
//
// Every size is worked out in CSS pixels from the page's own width and height, then made
// sharp where it can be: a whole number of device pixels a dot, taken when that keeps at
// least nine tenths of the size that fits (else the picture is scaled smoothly). A wide
// page shows the whole picture. A tall one, on the reticle screen, shows the reticle's
// square across the width and the panel's columns below it, as large as the rest of the
// height allows, and below them the notices' row across the width (its texts run under both
// parts of the screen), all three copied from the screen canvas after each frame.
//
// While the page is open it keeps the screen awake (where the browser can), and it tells
// kov every 2 s that it still reads its stream; a stream whose page goes quiet is cut.
constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1,viewport-fit=cover">
<meta name="referrer" content="no-referrer">
<title>kov</title>
<style>
html,body{margin:0;height:100%;background:#000;overflow:hidden;font:14px/1.2 sans-serif}
canvas{position:absolute;left:0;top:0;display:none}
#lost{position:fixed;left:0;right:0;top:0;padding:6px;text-align:center;background:#503030;color:#fff;display:none}
#buttons{position:fixed;right:8px;bottom:8px;display:flex;gap:8px}
button{padding:8px 14px;border:1px solid #555;border-radius:6px;background:#111;color:#aaa;font:inherit}
body.night button{border-color:#400;background:#100;color:#a00}
body.night #lost{background:#300;color:#c00}
</style></head>
<body>
<canvas id="screen" width="640" height="400"></canvas>
<canvas id="reticle" width="400" height="400"></canvas>
<canvas id="panel" width="280" height="400"></canvas>
<canvas id="notes" width="640" height="16"></canvas>
<div id="lost">connection lost &#8212; reconnecting&#8230;</div>
<div id="buttons"><button id="full" type="button">full screen</button><button id="night" type="button">night</button></div>
<script>
"use strict";
(function () {
  var night = @NIGHT@;
  var token = new URLSearchParams(location.search).get("token") || "";
  var name = "";
  for (var i = 0; i < 16; ++i) name += "0123456789abcdef".charAt(Math.floor(Math.random() * 16));
  var screen = document.getElementById("screen"), ctx = screen.getContext("2d");
  var reticle = document.getElementById("reticle"), panel = document.getElementById("panel");
  var notes = document.getElementById("notes");
  var lost = document.getElementById("lost"), button = document.getElementById("night");
  var full = document.getElementById("full");
  var source = null, stream = 0, drawing = Promise.resolve(), retry = null, split = false, tall = false;
  var BAR = 52;  // room kept below the panel for the buttons

  // CSS pixels a dot: sharp where a whole number of device pixels keeps nine tenths of it.
  function sharpen(s) {
    var dpr = window.devicePixelRatio || 1, k = s * dpr, whole = Math.floor(k);
    return whole >= 1 && whole >= 0.9 * k ? {s: whole / dpr, sharp: true} : {s: s, sharp: false};
  }

  function place(canvas, f, w, h, left, top) {
    canvas.style.width = w * f.s + "px";
    canvas.style.height = h * f.s + "px";
    canvas.style.left = Math.floor(left) + "px";
    canvas.style.top = Math.floor(top) + "px";
    canvas.style.imageRendering = f.sharp ? "pixelated" : "auto";
    canvas.style.display = "block";
  }

  function fit() {
    var W = document.documentElement.clientWidth, H = document.documentElement.clientHeight;
    // Tall: the reticle across the width, the panel in the height left below it, where
    // that shows the panel larger than the whole picture would.
    var room = H - BAR, wide = Math.min(W / 640, H / 400);
    var r = {s: W / 400, sharp: false}, n = {s: W / 640, sharp: false};
    var p = sharpen(Math.min(W / 280, (room - 400 * r.s - 16 * n.s) / 400));
    tall = split && H > W && p.s > wide;
    screen.style.display = reticle.style.display = panel.style.display = notes.style.display = "none";
    if (!tall) {
      var f = sharpen(wide);
      place(screen, f, 640, 400, (W - 640 * f.s) / 2, (H - 400 * f.s) / 2);
    } else {
      var top = (room - 400 * r.s - 400 * p.s - 16 * n.s) / 2;
      place(reticle, r, 400, 400, (W - 400 * r.s) / 2, top);
      place(panel, p, 280, 400, (W - 280 * p.s) / 2, top + 400 * r.s);
      place(notes, n, 640, 16, 0, top + 400 * r.s + 400 * p.s);
      copy();
    }
    document.body.setAttribute("data-layout", tall ? "tall" : "wide");
  }

  // The reticle's square without the start of the site's name, the panel's columns
  // without the reticle's edge beside them (their first five below the site's name), both
  // without the notices' row, which has a strip of its own.
  function copy() {
    if (!tall) return;
    var rc = reticle.getContext("2d"), pc = panel.getContext("2d"), nc = notes.getContext("2d");
    rc.drawImage(screen, 0, 0, 400, 400, 0, 0, 400, 400);
    rc.fillStyle = pc.fillStyle = "#000";
    rc.fillRect(360, 0, 40, 16);
    rc.fillRect(0, 384, 400, 16);
    pc.drawImage(screen, 360, 0, 280, 400, 0, 0, 280, 400);
    pc.fillRect(0, 16, 40, 384);
    pc.fillRect(0, 384, 280, 16);
    nc.drawImage(screen, 0, 384, 640, 16, 0, 0, 640, 16);
  }

  function bytes(b64) {
    var s = atob(b64), a = new Uint8Array(s.length);
    for (var i = 0; i < s.length; ++i) a[i] = s.charCodeAt(i);
    return a;
  }

  function show(mine, frame) {
    var pictures = frame.rects.map(function (r) {
      return createImageBitmap(new Blob([bytes(r[4])], {type: "image/png"}));
    });
    drawing = drawing.then(function () { return Promise.all(pictures); }).then(function (bitmaps) {
      if (mine !== stream) return;
      bitmaps.forEach(function (b, i) { ctx.drawImage(b, frame.rects[i][0], frame.rects[i][1]); b.close(); });
      if (frame.split !== split) { split = frame.split; fit(); } else { copy(); }
      document.body.setAttribute("data-drawn", mine + ":" + frame.frame);
    }).catch(function () {});
  }

  function connect() {
    clearTimeout(retry);
    if (source) source.close();
    var mine = ++stream;
    source = new EventSource("events?token=" + encodeURIComponent(token) + "&tint=" + (night ? "night" : "day") +
                             "&stream=" + name);
    source.onopen = function () { if (mine === stream) lost.style.display = "none"; };
    source.onmessage = function (e) { if (mine === stream) show(mine, JSON.parse(e.data)); };
    source.onerror = function () {
      if (mine !== stream) return;
      lost.style.display = "block";
      source.close();
      retry = setTimeout(connect, 2000);
    };
  }

  function alive() {
    fetch("alive?token=" + encodeURIComponent(token) + "&stream=" + name, {cache: "no-store"}).catch(function () {});
  }

  function tint() {
    document.body.className = night ? "night" : "";
    button.textContent = night ? "day" : "night";
  }

  // The screen stays awake while the page shows; the browser lets the lock go when the
  // page is hidden, so it is asked again when the page comes back.
  function stayAwake() {
    if (!navigator.wakeLock || document.visibilityState !== "visible") return;
    navigator.wakeLock.request("screen").catch(function () {});
  }

  if (document.fullscreenEnabled && document.documentElement.requestFullscreen) {
    full.addEventListener("click", function () {
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      else document.documentElement.requestFullscreen({navigationUI: "hide"}).catch(function () {});
    });
    document.addEventListener("fullscreenchange", function () {
      full.textContent = document.fullscreenElement ? "window" : "full screen";
      fit();
    });
  } else {
    full.style.display = "none";
  }
  button.addEventListener("click", function () { night = !night; tint(); connect(); });
  window.addEventListener("resize", fit);
  document.addEventListener("visibilitychange", stayAwake);
  tint();
  fit();
  connect();
  stayAwake();
  setInterval(alive, 2000);
  alive();
})();
</script>
</body></html>
)PAGE";

}  // namespace

std::string pageHtml(bool night) {
  std::string page = kPage;
  const std::string mark = "@NIGHT@";
  page.replace(page.find(mark), mark.size(), night ? "true" : "false");
  return page;
}

}  // namespace kov::web
