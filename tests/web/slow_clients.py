#!/usr/bin/env python3
"""Slow clients without the token, on loopback only: slow_clients.py PORT COUNT SECONDS [FROM]
COUNT connections to 127.0.0.1:PORT from the loopback address FROM (default 127.0.0.1)
that send one header byte every 2 s, each opened again when the server cuts it; ends by
itself after SECONDS, or once the server is gone. Once a second it prints what it has done
so far: "opened N cut N held N"."""
import random, resource, selectors, socket, sys, time

port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
source = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
if not source.startswith("127."):
    raise SystemExit("slow_clients.py: FROM must be a loopback address (127.x.y.z)")
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, count + 64)), hard))
sel = selectors.DefaultSelector()
clients = {}
opened = cut = 0
request = b"GET / HTTP/1.1\r\nHost: x\r\nX-Slow: " + b"a" * 100000


def open_one():
    """False when the server no longer listens."""
    global opened
    s = socket.socket()
    s.bind((source, 0))
    s.setblocking(False)
    if s.connect_ex(("127.0.0.1", port)) not in (0, 115):  # 115: EINPROGRESS
        s.close()
        return False
    clients[s] = [0, time.monotonic() + random.random() * 2]
    sel.register(s, selectors.EVENT_READ)
    opened += 1
    return True


def step(now):
    """One header byte from each client whose turn it is; the cut ones opened again."""
    global cut
    for s, state in clients.items():
        if state[1] <= now:
            try:
                s.send(request[state[0]:state[0] + 1])
                state[0] += 1
            except OSError:
                pass
            state[1] = now + 2
    for key, _ in sel.select(timeout=0.1):
        s = key.fileobj
        try:
            data = s.recv(4096)
        except OSError:
            data = b""
        if not data:
            sel.unregister(s)
            s.close()
            del clients[s]
            cut += 1
            if not open_one():
                return False
    return True


for _ in range(count):
    open_one()
end = time.monotonic() + seconds
next_report = 0
while time.monotonic() < end and step(time.monotonic()):
    if time.monotonic() >= next_report:
        next_report = time.monotonic() + 1
        print("opened %d cut %d held %d" % (opened, cut, len(clients)), flush=True)
