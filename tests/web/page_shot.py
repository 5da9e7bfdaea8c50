#!/usr/bin/env python3
"""Opens a page in headless Chromium and saves a screenshot once the page has drawn a
frame of the browser view: page_shot.py URL OUT.png WIDTH HEIGHT [DEVICE-PIXEL-RATIO [night]]
With "night" the page's night button is pressed first. SHOT_MOBILE=1 emulates a phone
(the page's viewport as a phone's browser takes it); SHOT_EVAL is a script the page runs
once it has drawn (a button pressed); SHOT_WAIT names an attribute of the page's body that
it then waits for, and prints first.
Chromium is driven over its debugging pipe (file descriptors 3 and 4). Exit 0 on success,
1 when no frame came within 15 seconds."""
import base64, json, os, subprocess, sys, tempfile, time

url, out, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
dpr = float(sys.argv[5]) if len(sys.argv) > 5 else 1
night = len(sys.argv) > 6 and sys.argv[6] == "night"
profile = tempfile.mkdtemp()
to_chrome_r, to_chrome_w = os.pipe()
from_chrome_r, from_chrome_w = os.pipe()
args = ["chromium", "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
        "--remote-debugging-pipe", "--window-size=%d,%d" % (width, height), "about:blank"]
if os.geteuid() == 0:
    args.insert(1, "--no-sandbox")
def fds():
    os.dup2(to_chrome_r, 3)
    os.dup2(from_chrome_w, 4)
chrome = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=fds, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_chrome_r); os.close(from_chrome_w)
reader = os.fdopen(from_chrome_r, "rb")
pending = b""
ids = [0]

def call(method, session=None, **params):
    global pending
    ids[0] += 1
    msg = {"id": ids[0], "method": method, "params": params}
    if session: msg["sessionId"] = session
    os.write(to_chrome_w, json.dumps(msg).encode() + b"\0")
    while True:
        while b"\0" not in pending:
            chunk = os.read(from_chrome_r, 65536)
            if not chunk: raise SystemExit("chromium ended")
            pending += chunk
        raw, pending = pending.split(b"\0", 1)
        reply = json.loads(raw)
        if reply.get("id") == ids[0]:
            if "error" in reply: raise SystemExit(str(reply["error"]))
            return reply["result"]

try:
    target = call("Target.createTarget", url="about:blank")["targetId"]
    session = call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    call("Emulation.setDeviceMetricsOverride", session, width=width, height=height, deviceScaleFactor=dpr,
         mobile=os.environ.get("SHOT_MOBILE") == "1")
    call("Page.navigate", session, url=url)
    def drawn(stream):
        """Waits until the page has drawn a frame of its stream number `stream`."""
        deadline = time.time() + 15
        while time.time() < deadline:
            r = call("Runtime.evaluate", session, expression="document.body ? document.body.getAttribute('data-drawn') : null")
            value = r["result"].get("value")
            if value is not None and value.startswith(stream + ":"):
                return True
            time.sleep(0.2)
        return False
    if not drawn("1"):
        sys.exit(1)
    if night:
        call("Runtime.evaluate", session, expression="document.getElementById('night').click()")
        if not drawn("2"):
            sys.exit(1)
    if os.environ.get("SHOT_EVAL"):
        call("Runtime.evaluate", session, awaitPromise=True, expression=os.environ["SHOT_EVAL"])
    if os.environ.get("SHOT_WAIT"):
        deadline, value = time.time() + 15, None
        while time.time() < deadline and value is None:
            value = call("Runtime.evaluate", session,
                         expression="document.body.getAttribute(%s)" % json.dumps(os.environ["SHOT_WAIT"]))["result"].get("value")
            time.sleep(0.05)
        print(value)
    # Ready: keys asked for and clock sent; then two frames of the browser, so that the
    # layout they brought is on the screen.
    deadline = time.time() + 15
    while time.time() < deadline and not call("Runtime.evaluate", session,
                                              expression="document.body.getAttribute('data-ready')")["result"].get("value"):
        time.sleep(0.05)
    call("Runtime.evaluate", session, awaitPromise=True, expression=
         "new Promise(function (done) { requestAnimationFrame(function () { requestAnimationFrame(done); }); })")
    shot = call("Page.captureScreenshot", session, format="png")
    with open(out, "wb") as f:
        f.write(base64.b64decode(shot["data"]))
    # The frame drawn, the layout, whether every part shown lies inside the page (across:
    # the page never scrolls sideways; down: inside the page's height, or a page that
    # scrolls), the reticle's width as a share of the page's, the height in CSS pixels of a
    # text row of the panel (of the whole picture where it shows whole), and where the whole
    # picture's top left corner stands.
    print(call("Runtime.evaluate", session, expression="""(function () {
      var W = document.documentElement.clientWidth, H = document.documentElement.scrollHeight, inside = true, share = 0, row = 0;
      var whole = document.getElementById("screen").getBoundingClientRect();
      document.querySelectorAll("canvas, button, #say").forEach(function (c) {
        var r = c.getBoundingClientRect();
        if (c.offsetParent === null && getComputedStyle(c).position !== "fixed" || r.width === 0) return;
        r = {left: r.left + scrollX, right: r.right + scrollX, top: r.top + scrollY, bottom: r.bottom + scrollY,
             width: r.width};
        if (r.left < -0.5 || r.top < -0.5 || r.right > W + 0.5 || r.bottom > H + 0.5) inside = false;
        if (c.id === "reticle") share = r.width / W;
        if (c.id === "panel" || (c.id === "screen" && !row)) row = 16 * (r.bottom - r.top) / c.height;
      });
      return document.body.getAttribute("data-drawn") + " " + document.body.getAttribute("data-layout") + " " +
             (inside ? "inside" : "outside") + " " + share.toFixed(2) + " " + row.toFixed(1) + " " +
             Math.round(whole.left + scrollX) + "," + Math.round(whole.top + scrollY) +
             (H > window.innerHeight + 0.5 ? " scrolls" : "");
    })()""")["result"]["value"])
finally:
    chrome.kill()
    chrome.wait()
