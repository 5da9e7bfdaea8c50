#include "host/web/WebPage.h"

namespace kov::web {
namespace {

// The screen canvas holds the 640 x 400 picture; each event carries changed rectangles as
// PNG, drawn in the order they came. A new stream starts with the whole picture, so a
// reconnection or a change of tint needs nothing else.
//
// Every size is worked out in CSS pixels from the page's own width and height, then made
// sharp where it can be: a whole number of device pixels a dot, taken when that keeps at
// least nine tenths of the size. On the reticle screen the page shows its parts apart: the
// reticle across the width (upright) or the height (sideways), the panel's rows in use
// below or beside it, no text row under 12 CSS pixels, and the notices of the last row
// laid out again in the panel's width, their ink on the panel's ground. Other screens show
// whole. Below them stand the page's notices (the board's clock against the phone's, a
// key refused) and the buttons: the keys that make sense on the screen in use, as kov
// lists them, sent with the token, then the page's own.
//
// While the page is open it keeps the screen awake (where the browser can), it tells kov
// every 2 s that it still reads its stream (a stream whose page goes quiet is cut), and it
// sends the phone's clock when it opens and every minute.
constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1,viewport-fit=cover">
<meta name="referrer" content="no-referrer">
<title>kov</title>
<style>
html,body{margin:0;height:100%;background:#000;font:15px/1.25 sans-serif}
html{overflow:hidden}
canvas{position:absolute;left:0;top:0;display:none}
#lost{position:fixed;left:0;right:0;top:0;padding:6px;text-align:center;background:#503030;color:#fff;display:none;z-index:2}
#bar{position:absolute;left:0;top:0;display:flex;flex-wrap:wrap;justify-content:center;gap:4px;padding:4px;box-sizing:border-box}
#bar:empty{padding:0}
/* The page's own buttons stand in the corners that the reticle's disc leaves free. */
.tool{position:absolute;top:4px}
#full{left:4px}
#night{right:4px}
body[data-layout=side] #night{right:auto;left:4px;top:auto;bottom:4px}
body[data-layout=whole] .tool{top:auto;bottom:6px}
button{min-height:38px;padding:4px 8px;border:1px solid #4a4;border-radius:6px;background:#132;color:#fff;font:inherit;font-size:14px}
button.tool{min-height:30px;padding:3px 7px;border-color:#555;background:#111;color:#aaa;font-size:12px;opacity:0.85}
button:active{background:#333}
#say{position:absolute;left:0;top:0;display:none;padding:2px 6px;box-sizing:border-box;text-align:center;color:#ff5;background:#000;font-size:13px}
body.night button,body.night button.tool{border-color:#400;background:#100;color:#a00}
body.night #lost{background:#300;color:#c00}
body.night #say{color:#c00}
</style></head>
<body>
<canvas id="screen" width="640" height="400"></canvas>
<canvas id="reticle" width="400" height="384"></canvas>
<canvas id="panel" width="280" height="384"></canvas>
<canvas id="notes" width="640" height="16"></canvas>
<div id="say"></div>
<div id="bar"></div>
<button id="full" class="tool" type="button">full screen</button><button id="night" class="tool" type="button">night</button>
<div id="lost">connection lost &#8212; reconnecting&#8230;</div>
<script>
"use strict";
(function () {
  var night = @NIGHT@;
  var token = new URLSearchParams(location.search).get("token") || "";
  var query = "token=" + encodeURIComponent(token);
  var name = "";
  for (var i = 0; i < 16; ++i) name += "0123456789abcdef".charAt(Math.floor(Math.random() * 16));
  var $ = function (id) { return document.getElementById(id); };
  var screen = $("screen"), ctx = screen.getContext("2d", {willReadFrequently: true});
  var reticle = $("reticle"), panel = $("panel"), notes = $("notes");
  var lost = $("lost"), button = $("night"), full = $("full"), bar = $("bar"), say = $("say");
  var source = null, stream = 0, drawing = Promise.resolve(), retry = null, split = false, layout = "whole", analysed = false;
  var clockNotice = "", keyNotice = "", keyNoticeTimer = null, rtt = 0, noteLines = [];
  // What the screen's panel and notices hold, found in the picture after each frame.
  var found = {bands: [], x0: 40, x1: 279, height: 16, words: [], ink: null, key: "", ground: -1};
  var MIN = 0.75;  // CSS pixels a dot of a text: 12 a text row

  // CSS pixels a dot: sharp where a whole number of device pixels keeps nine tenths of it
  // (and the size stays at least `least`).
  function sharpen(s, least) {
    var dpr = window.devicePixelRatio || 1, k = s * dpr, whole = Math.floor(k);
    return whole >= 1 && whole >= 0.9 * k && whole / dpr >= (least || 0) ? {s: whole / dpr, sharp: true} : {s: s, sharp: false};
  }

  function place(canvas, f, w, h, left, top) {
    canvas.style.width = w * f.s + "px";
    canvas.style.height = h * f.s + "px";
    canvas.style.left = Math.floor(left) + "px";
    canvas.style.top = Math.floor(top) + "px";
    canvas.style.imageRendering = f.sharp ? "pixelated" : "auto";
    canvas.style.display = "block";
  }

  // The panel's text rows (of 16 dots; the reticle's edge left out below the first) and
  // its columns in use, with a run of empty rows kept as a quarter of a row; and the notices of
  // the last row as words of cells, their ink told from the graphics behind them by the
  // colours that fill the cell above.
  var rowUse = [], lastRows = null, ink = new Uint8Array(640 * 16), words = [];

  // The rows of the panel that a frame's rectangles touch, looked at again: whether they
  // hold anything, and from which column to which.
  function lookAtRows(from, to, ground) {
    var data = new Uint32Array(ctx.getImageData(360, from * 16, 280, (to - from + 1) * 16).data.buffer);
    for (var row = from; row <= to; ++row) {
      var left = row === 0 ? 0 : 40, u = {x0: 280, x1: -1};
      for (var y = 0; y < 16; ++y)
        for (var x = left, i = ((row - from) * 16 + y) * 280; x < 280; ++x)
          if (data[i + x] !== ground) {
            if (x < u.x0) u.x0 = x;
            if (x > u.x1) u.x1 = x;
          }
      rowUse[row] = u;
    }
  }

  // The last row's notices: a dot is ink where its colour fills no fifth of the cell above.
  function lookAtNotices(ground) {
    lastRows = new Uint32Array(ctx.getImageData(0, 368, 640, 32).data.buffer);
    ink.fill(0);
    words = [];
    var word = null, colours = [], counts = [];
    for (var c = 0; c < 80; ++c) {
      colours.length = counts.length = 0;
      for (var y = 0; y < 16; ++y)
        for (var x = 0; x < 8; ++x) {
          var k = lastRows[y * 640 + c * 8 + x], j = colours.indexOf(k);
          if (j < 0) { colours.push(k); counts.push(1); } else { ++counts[j]; }
        }
      var any = false;
      for (y = 0; y < 16; ++y)
        for (x = 0; x < 8; ++x) {
          var v = lastRows[(16 + y) * 640 + c * 8 + x], n = colours.indexOf(v);
          if (v !== ground && (n < 0 || counts[n] < 26)) { ink[y * 640 + c * 8 + x] = 1; any = true; }
        }
      if (any) {
        if (!word) words.push(word = []);
        word.push(c);
      } else {
        word = null;
      }
    }
  }

  // The panel's text rows (of 16 dots; the reticle's edge left out below the first) and
  // its columns in use, with a run of empty rows kept as a quarter of a row; and the
  // notices of the last row as words of cells, their ink told from the graphics behind
  // them by the colours that fill the cell above. Only what the frame changed is looked
  // at again (all of it after a new start).
  function analyse(rects, whole) {
    var ground = new Uint32Array(ctx.getImageData(639, 399, 1, 1).data.buffer)[0];
    if (whole || ground !== found.ground) {
      lookAtRows(0, 23, ground);
      lookAtNotices(ground);
    } else {
      rects.forEach(function (r) {
        if (r[0] + r[2] > 360 && r[1] < 384) lookAtRows(Math.floor(r[1] / 16), Math.min(23, Math.floor((r[1] + r[3] - 1) / 16)), ground);
        if (r[1] + r[3] > 368) lookAtNotices(ground);
      });
    }
    var bands = [], x0 = 280, x1 = -1, gap = false, height = 0;
    rowUse.forEach(function (u, row) {
      if (u.x1 < 0) { gap = true; return; }
      if (gap && bands.length) { bands.push({y: -1, top: height}); height += 4; }
      bands.push({y: row * 16, top: height});
      height += 16;
      gap = false;
      x0 = Math.min(x0, u.x0);
      x1 = Math.max(x1, u.x1);
    });
    if (x1 < 0) { x0 = 40; x1 = 279; }
    found = {bands: bands, x0: x0, x1: x1, height: Math.max(16, height), words: words, ink: ink, last: lastRows,
             ground: ground, key: bands.map(function (b) { return b.y; }).join(",") + "/" + x0 + "," + x1 + "/" +
                                  words.map(function (w) { return w.length; }).join(",")};
  }

  // The notices' words in lines of `per` cells: a blank between words, a word longer than
  // a line broken where the line ends.
  function lines(per) {
    var out = [], line = [];
    found.words.forEach(function (w) {
      if (line.length && line.length + 1 + w.length > per) { out.push(line); line = []; }
      if (line.length) line.push(-1);
      for (var i = 0; i < w.length; ++i) {
        if (line.length >= per) { out.push(line); line = []; }
        line.push(w[i]);
      }
    });
    if (line.length) out.push(line);
    return out;
  }

  function notesHeight(width, p) { return lines(Math.max(8, Math.floor(width / (8 * p)))).length * 16 * p; }

  // The largest size from `most` down to MIN at which the panel and the notices take at
  // most `room` of height in `width`.
  function panelScale(width, room, most) {
    var pw = found.x1 - found.x0 + 1;
    var p = Math.min(most, width / pw);
    while (p > MIN && found.height * p + notesHeight(width, p) > room) p = Math.max(MIN, p * 0.97);
    return p;
  }

  function fit() {
    var W = document.documentElement.clientWidth, H = document.documentElement.clientHeight;
    [screen, reticle, panel, notes].forEach(function (c) { c.style.display = "none"; });
    // A screen that shows only whole, upright on a phone, reads better sideways.
    var turn = !split && H > W && W / 640 < MIN ? "turn the phone sideways for larger text" : "";
    var sayText = [clockNotice, keyNotice, turn].filter(Boolean).join(" \u2014 ");
    say.textContent = sayText;
    say.style.display = sayText ? "block" : "none";
    noteLines = [];
    // The whole picture where it shows its texts at least at their own size; else, on the
    // reticle screen, its parts apart.
    bar.style.width = W - full.offsetWidth - button.offsetWidth - 16 + "px";
    var below = Math.max(bar.offsetHeight, 44), whole = Math.min(W / 640, (H - below - sayHeight(W)) / 400);
    layout = !split || whole >= 1 ? "whole" : H >= W ? "tall" : "side";
    if (layout !== "whole" && !analysed) analyse([], true);
    analysed = layout !== "whole";
    document.body.setAttribute("data-layout", layout);
    if (layout === "whole") {
      var f = sharpen(whole);
      place(screen, f, 640, 400, (W - 640 * f.s) / 2,
            Math.max(0, Math.min((H - 400 * f.s) / 2, H - below - sayHeight(W) - 400 * f.s)));
      stack(0, parseFloat(screen.style.top) + 400 * f.s, W);
    } else if (layout === "tall") {
      fitTall(W, H);
    } else {
      fitSide(W, H);
    }
    full.style.left = layout === "whole" ? "auto" : "";
    full.style.right = layout === "whole" ? button.offsetWidth + 10 + "px" : "";
    copy();
  }

  // Upright: the reticle across the width, unless even the smallest panel then leaves no
  // room; the panel, its notices and the buttons below.
  function fitTall(W, H) {
    bar.style.width = W + "px";
    var r = W / 400, under = H - bar.offsetHeight - sayHeight(W) - 2;
    var p = panelScale(W, under - 384 * r, 3);
    if (found.height * p + notesHeight(W, p) > under - 384 * r)
      r = Math.max(0.5, (under - found.height * p - notesHeight(W, p)) / 384);
    var fr = sharpen(r);
    place(reticle, fr, 400, 384, (W - 400 * fr.s) / 2, 0);
    column(0, W, 384 * fr.s, p);
  }

  // Sideways the height binds: the reticle gives up width until the column beside it holds
  // the panel, its notices and the buttons at a readable size.
  function fitSide(W, H) {
    var pw = found.x1 - found.x0 + 1, r, p;
    for (r = H / 384; ; r *= 0.95) {
      var width = W - 400 * r;
      bar.style.width = width + "px";
      var room = H - bar.offsetHeight - sayHeight(width) - 2;
      p = panelScale(width - 8, room, 3);
      if (r <= 0.5 || (pw * p <= width && found.height * p + notesHeight(width, p) <= room)) break;
    }
    var fr = sharpen(r);
    place(reticle, fr, 400, 384, 0, (H - 384 * fr.s) / 2);
    bar.style.width = W - 400 * fr.s + "px";
    column(400 * fr.s, W - 400 * fr.s, 0, p);
  }

  // The panel at size p from `top` in the column, its notices below it, then the page's
  // notice and the buttons.
  function column(left, width, top, p) {
    var pw = found.x1 - found.x0 + 1, fp = sharpen(p, MIN);
    panel.width = pw;
    panel.height = found.height;
    place(panel, fp, pw, found.height, left + (width - pw * fp.s) / 2, top);
    top += found.height * fp.s;
    noteLines = lines(Math.max(8, Math.floor(width / (8 * fp.s))));
    if (noteLines.length) {
      notes.width = Math.max.apply(null, noteLines.map(function (l) { return l.length; })) * 8;
      notes.height = noteLines.length * 16;
      place(notes, fp, notes.width, notes.height, left + (width - notes.width * fp.s) / 2, top);
      top += notes.height * fp.s;
    }
    stack(left, top, width);
  }

  function sayHeight(width) {
    if (say.style.display === "none") return 0;
    say.style.width = width + "px";
    return say.offsetHeight;
  }

  // The notice of the page below the picture, then the buttons at the foot of the column.
  // Where even the smallest sizes leave too little height, the page scrolls: nothing is cut.
  function stack(left, top, width) {
    var h = sayHeight(width);
    say.style.left = left + "px";
    say.style.top = top + "px";
    top += h;
    var H = window.innerHeight;
    bar.style.left = left + "px";
    bar.style.top = Math.max(top, H - bar.offsetHeight) + "px";
    document.documentElement.style.overflowY = top + bar.offsetHeight > H + 0.5 ? "auto" : "hidden";
  }

  // The reticle's square without the start of the site's name; the panel's rows in use;
  // the notices' ink on the panel's ground.
  function copy() {
    if (layout === "whole") return;
    var rc = reticle.getContext("2d"), pc = panel.getContext("2d");
    rc.drawImage(screen, 0, 0, 400, 384, 0, 0, 400, 384);
    rc.fillStyle = pc.fillStyle = "#000";
    rc.fillRect(360, 0, 40, 16);
    var pw = found.x1 - found.x0 + 1;
    pc.fillRect(0, 0, panel.width, panel.height);
    found.bands.forEach(function (b) {
      if (b.y < 0) return;
      pc.drawImage(screen, 360 + found.x0, b.y, pw, 16, 0, b.top, pw, 16);
      if (b.y > 0 && found.x0 < 40) pc.fillRect(0, b.top, 40 - found.x0, 16);
    });
    if (!noteLines.length) return;
    var img = new ImageData(notes.width, notes.height), out = new Uint32Array(img.data.buffer);
    out.fill(found.last[found.last.length - 1] | 0xff000000);
    noteLines.forEach(function (l, li) {
      l.forEach(function (c, i) {
        if (c < 0) return;
        for (var y = 0; y < 16; ++y)
          for (var x = 0; x < 8; ++x)
            if (found.ink[y * 640 + c * 8 + x]) out[(li * 16 + y) * notes.width + i * 8 + x] = found.last[(16 + y) * 640 + c * 8 + x];
      });
    });
    notes.getContext("2d").putImageData(img, 0, 0);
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
      var t0 = performance.now();
      bitmaps.forEach(function (b, i) { ctx.drawImage(b, frame.rects[i][0], frame.rects[i][1]); b.close(); });
      var was = found.key;
      if (frame.split !== split) {
        split = frame.split;
        fit();
      } else {
        if (analysed) analyse(frame.rects, false);
        if (found.key !== was) fit(); else copy();
      }
      // What drawing the frame took the page, in ms (the pictures' decoding aside).
      document.body.setAttribute("data-cost", (performance.now() - t0).toFixed(2));
      document.body.setAttribute("data-drawn", mine + ":" + frame.frame);
    }).catch(function () {});
  }

  // The keys that make sense on the screen in use, as buttons before the page's own.
  function showKeys(list) {
    while (bar.firstChild) bar.removeChild(bar.firstChild);
    var given = list && list.control !== "none" && Array.isArray(list.keys) ? list.keys : [];
    given.forEach(function (k) {
      if (!k || typeof k.key !== "string") return;
      var b = document.createElement("button");
      b.type = "button";
      b.className = "key";
      b.textContent = String(k.label || k.key);
      b.setAttribute("data-key", k.key);
      b.addEventListener("click", function () { press(k.key); });
      bar.appendChild(b);
    });
    fit();
  }

  function loadKeys() {
    var t0 = performance.now();
    return fetch("keys?" + query, {cache: "no-store"}).then(function (r) {
      rtt = performance.now() - t0;
      return r.ok ? r.json() : null;
    }).then(showKeys).catch(function () {});
  }

  function tell(text) {
    keyNotice = text;
    clearTimeout(keyNoticeTimer);
    if (text) keyNoticeTimer = setTimeout(function () { tell(""); }, 4000);
    fit();
  }

  var form = {"Content-Type": "application/x-www-form-urlencoded"};
  function press(key) {
    fetch("key?" + query, {method: "POST", headers: form, body: "key=" + encodeURIComponent(key), cache: "no-store"})
      .then(function (r) {
        document.body.setAttribute("data-pressed", key + " " + r.status);
        if (r.status === 204) return tell("");
        return r.text().then(function (t) { tell(t.trim() || ("key refused (" + r.status + ")")); });
      }).catch(function () { tell("the key did not reach kov"); });
  }

  // The phone's clock, with the time the last request took there and back; kov compares
  // it with its own and says how far apart they are (it never sets its clock from here).
  function sendClock() {
    var t0 = performance.now();
    return fetch("clock?" + query, {method: "POST", headers: form, cache: "no-store",
                             body: "phoneMs=" + Date.now() + "&rttMs=" + Math.round(rtt)})
      .then(function (r) {
        rtt = performance.now() - t0;
        return r.ok ? r.json() : null;
      }).then(function (j) {
        var text = j && typeof j.notice === "string" ? j.notice : "";
        if (text !== clockNotice) { clockNotice = text; fit(); }
      }).catch(function () {});
  }

  function connect() {
    clearTimeout(retry);
    if (source) source.close();
    var mine = ++stream;
    source = new EventSource("events?" + query + "&tint=" + (night ? "night" : "day") + "&stream=" + name);
    source.onopen = function () { if (mine === stream) lost.style.display = "none"; };
    source.onmessage = function (e) { if (mine === stream) show(mine, JSON.parse(e.data)); };
    source.addEventListener("keys", function (e) {
      if (mine !== stream) return;
      try { showKeys(JSON.parse(e.data)); } catch (err) { /* a list that is not JSON: the buttons stay */ }
    });
    source.onerror = function () {
      if (mine !== stream) return;
      lost.style.display = "block";
      source.close();
      retry = setTimeout(connect, 2000);
    };
  }

  function alive() {
    fetch("alive?" + query + "&stream=" + name, {cache: "no-store"}).catch(function () {});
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
  // The page has asked for its keys and sent its clock (whatever came back): it is ready.
  loadKeys().then(sendClock).then(function () { document.body.setAttribute("data-ready", "1"); });
  setInterval(sendClock, 60000);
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
