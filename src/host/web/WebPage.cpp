#include "host/web/WebPage.h"

namespace kov::web {
namespace {

// The canvas holds the 640 x 400 picture; it is scaled to fit the window with its aspect
// kept: by a whole number of device pixels (sharp) when that fills at least nine tenths
// of the fitting size, else by the fitting size itself (filtered). Each event carries
// changed rectangles as PNG; they are drawn in the order they came. A new stream starts
// with the whole picture, so a reconnection or a change of tint needs nothing else.
constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1,viewport-fit=cover">
<meta name="referrer" content="no-referrer">
<title>kov</title>
<style>
html,body{margin:0;height:100%;background:#000;overflow:hidden;font:14px/1.2 sans-serif}
canvas{position:absolute;left:0;top:0}
#lost{position:fixed;left:0;right:0;top:0;padding:6px;text-align:center;background:#503030;color:#fff;display:none}
#night{position:fixed;right:8px;bottom:8px;padding:6px 12px;border:1px solid #555;border-radius:6px;background:#111;color:#aaa}
body.night #night{border-color:#400;background:#100;color:#a00}
body.night #lost{background:#300;color:#c00}
</style></head>
<body>
<canvas id="screen" width="640" height="400"></canvas>
<div id="lost">connection lost &#8212; reconnecting&#8230;</div>
<button id="night" type="button">night</button>
<script>
"use strict";
(function () {
  var night = @NIGHT@;
  var token = new URLSearchParams(location.search).get("token") || "";
  var canvas = document.getElementById("screen"), ctx = canvas.getContext("2d");
  var lost = document.getElementById("lost"), button = document.getElementById("night");
  var source = null, stream = 0, drawing = Promise.resolve(), retry = null;

  function fit() {
    var dpr = window.devicePixelRatio || 1;
    var w = window.innerWidth * dpr, h = window.innerHeight * dpr;
    var s = Math.min(w / 640, h / 400), whole = Math.floor(s), sharp = whole >= 1 && whole >= 0.9 * s;
    if (sharp) s = whole;
    var cw = 640 * s / dpr, ch = 400 * s / dpr;
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
    canvas.style.left = Math.floor((window.innerWidth - cw) / 2) + "px";
    canvas.style.top = Math.floor((window.innerHeight - ch) / 2) + "px";
    canvas.style.imageRendering = sharp ? "pixelated" : "auto";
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
      document.body.setAttribute("data-drawn", mine + ":" + frame.frame);
    }).catch(function () {});
  }

  function connect() {
    clearTimeout(retry);
    if (source) source.close();
    var mine = ++stream;
    source = new EventSource("events?token=" + encodeURIComponent(token) + "&tint=" + (night ? "night" : "day"));
    source.onopen = function () { if (mine === stream) lost.style.display = "none"; };
    source.onmessage = function (e) { if (mine === stream) show(mine, JSON.parse(e.data)); };
    source.onerror = function () {
      if (mine !== stream) return;
      lost.style.display = "block";
      source.close();
      retry = setTimeout(connect, 2000);
    };
  }

  function tint() {
    document.body.className = night ? "night" : "";
    button.textContent = night ? "day" : "night";
  }

  button.addEventListener("click", function () { night = !night; tint(); connect(); });
  window.addEventListener("resize", fit);
  tint();
  fit();
  connect();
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
