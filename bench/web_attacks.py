#!/usr/bin/env python3
"""The browser view under clients without the token, on loopback only, bounded in count and
time; it starts kov alone (no terminal, no display) on a free loopback port and ends it.

  web_attacks.py KOV [SLOW-CLIENTS=1000] [SECONDS=20]

1. Slow clients (tests/web/slow_clients.py): SLOW-CLIENTS connections from 127.0.0.3 that
   send one header byte every 2 s, each opened again when kov cuts it, for SECONDS; kov's
   CPU share of one core meanwhile; and, once a second, a viewer with the token from
   127.0.0.2 asks for the page and opens the stream: the time until the page has come and
   until the stream's first frame has come.
2. SIGTERM while they are held: the time until kov has ended, and its status.
3. Header floods (before that, in a second kov): 300 MB of 8 KB header lines over 40
   connections, one 300 MB header line, a million tiny headers; kov's resident memory
   before and after each (VmRSS, and the peak VmHWM).
Prints one line per figure."""
import os, resource, signal, socket, subprocess, sys, tempfile, threading, time

KOV = os.path.abspath(sys.argv[1])
SLOW = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 20
TOKEN = "attack-test-token-0123456789"
SLOW_CLIENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web", "slow_clients.py")
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, SLOW + 256)), hard))


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start_kov():
    port = free_port()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "KOV_SCREEN", "KOV")}
    env["KOV_SERVE_TOKEN"] = TOKEN
    work = tempfile.mkdtemp()
    kov = subprocess.Popen([KOV, "--serve=127.0.0.1:%d" % port], cwd=work, env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return kov, port
        except OSError:
            time.sleep(0.05)
    raise SystemExit("kov does not listen")


def memory(pid):
    fields = {}
    for line in open("/proc/%d/status" % pid):
        key, _, value = line.partition(":")
        if key in ("VmRSS", "VmHWM"):
            fields[key] = int(value.split()[0]) / 1024
    return fields


def viewer(port):
    """Seconds until the page has come, and until the stream's first frame has come."""
    t0 = time.monotonic()
    page = page_time = None
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.2", 0))
        s.sendall(b"GET /?token=%s HTTP/1.1\r\nHost: x\r\n\r\n" % TOKEN.encode())
        data = b""
        while b"</html>" not in data:
            b = s.recv(65536)
            if not b:
                break
            data += b
        s.close()
        page_time = time.monotonic() - t0 if b"</html>" in data else None
        t1 = time.monotonic()
        s = socket.create_connection(("127.0.0.1", port), timeout=5, source_address=("127.0.0.2", 0))
        s.sendall(b"GET /events?token=%s HTTP/1.1\r\nHost: x\r\n\r\n" % TOKEN.encode())
        data = b""
        while b'"frame":' not in data:
            b = s.recv(65536)
            if not b:
                break
            data += b
        s.close()
        frame_time = time.monotonic() - t1 if b'"frame":' in data else None
        return page_time, frame_time
    except OSError:
        return page_time, None


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def slow_clients(port, kov):
    """tests/web/slow_clients.py for SECONDS while a viewer tries once a second, then SIGTERM."""
    slow = subprocess.Popen([sys.executable, SLOW_CLIENTS, str(port), str(SLOW), str(SECONDS + 30), "127.0.0.3"],
                            stdout=subprocess.PIPE, text=True)
    report = [""]

    def follow():
        for line in slow.stdout:
            report[0] = line.strip()

    threading.Thread(target=follow, daemon=True).start()
    end = time.monotonic() + SECONDS
    time.sleep(2)
    cpu0, wall0 = cpu_seconds(kov.pid), time.monotonic()
    pages, frames, failures = [], [], 0
    while time.monotonic() < end:
        t = time.monotonic()
        page, frame = viewer(port)
        if page is None or frame is None:
            failures += 1
        else:
            pages.append(page)
            frames.append(frame)
        time.sleep(max(0, 1 - (time.monotonic() - t)))
    held = report[0]
    share = (cpu_seconds(kov.pid) - cpu0) / (time.monotonic() - wall0)
    t0 = time.monotonic()
    kov.send_signal(signal.SIGTERM)
    try:
        status = kov.wait(timeout=10)
    except subprocess.TimeoutExpired:
        status = "still running after 10 s"
        kov.kill()
        kov.wait()
    ended = time.monotonic() - t0
    try:
        slow.wait(timeout=30)
    except subprocess.TimeoutExpired:
        slow.terminate()
        slow.wait()
    return pages, frames, failures, held, ended, status, share


def flood(port, kov, name, connections, make_chunks):
    """Each connection offers the chunks until kov cuts it."""
    before = memory(kov.pid)
    offered = sent = 0
    t0 = time.monotonic()
    for _ in range(connections):
        s = socket.create_connection(("127.0.0.1", port), timeout=10)
        for chunk in make_chunks():
            offered += len(chunk)
            try:
                s.sendall(chunk)
                sent += len(chunk)
            except OSError:
                pass
        s.close()
    time.sleep(0.3)
    after = memory(kov.pid)
    print("%s: %.0f MB offered over %d connection(s), %.2f MB taken before kov cut them (%.2f s); kov RSS %.1f -> %.1f MB, peak %.1f MB"
          % (name, offered / 1e6, connections, sent / 1e6, time.monotonic() - t0, before["VmRSS"], after["VmRSS"],
             after["VmHWM"]))


kov, port = start_kov()
print("kov at start: RSS %.1f MB" % memory(kov.pid)["VmRSS"])
line = b"X-Filler: " + b"a" * 8180 + b"\r\n"
flood(port, kov, "8 KB header lines", 40, lambda: (b"GET / HTTP/1.1\r\n" if i == 0 else line for i in range(916)))
flood(port, kov, "one 300 MB header line", 1, lambda: (b"GET / HTTP/1.1\r\nX: " if i == 0 else b"a" * 65536 for i in range(4578)))
flood(port, kov, "a million tiny headers", 1, lambda: (b"GET / HTTP/1.1\r\n" if i == 0 else b"a: b\r\n" * 1000 for i in range(1001)))
kov.send_signal(signal.SIGTERM)
kov.wait()

kov, port = start_kov()
pages, frames, failures, held, ended, status, share = slow_clients(port, kov)
pages.sort()
frames.sort()
print("%d slow clients for %.0f s: %s (connections opened, cut by kov, held at the end); kov %.1f %% of one core"
      % (SLOW, SECONDS, held, 100 * share))
if pages:
    print("viewer with the token, %d tries, %d failed: page in %.3f s median, %.3f s at most; first frame in %.3f s median, %.3f s at most"
          % (len(pages) + failures, failures, pages[len(pages) // 2], pages[-1], frames[len(frames) // 2], frames[-1]))
else:
    print("viewer with the token: %d tries, all failed" % failures)
print("SIGTERM with the slow clients held: kov ended after %.3f s, status %s" % (ended, status))
