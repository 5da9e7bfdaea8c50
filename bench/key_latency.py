#!/usr/bin/env python3
"""A key press to its frame in the terminal: kov in a pseudo-terminal on the site list of
data/ (KOV=data), Down pressed N times 0.3 s apart; the time from each press to the first
byte of the frame that answers it. Usage: key_latency.py KOV DATA-DIR [PRESSES=12]"""
import os, pty, select, statistics, struct, sys, time, fcntl, termios

kov, data = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
presses = int(sys.argv[3]) if len(sys.argv) > 3 else 12
pid, fd = pty.fork()
if pid == 0:
    os.execve(kov, [kov, "-n"], {"KOV": data + "/", "KOV_SCREEN": "terminal", "TERM": "xterm-256color",
                                 "PATH": "/usr/bin:/bin"})
fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))


def read_for(seconds):
    got, end = b"", time.monotonic() + seconds
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
        if r:
            try:
                got += os.read(fd, 65536)
            except OSError:  # kov ended and closed the terminal
                break
            if b"\x1b[6n" in got:  # the cursor question: a terminal that draws box pieces narrow
                os.write(fd, b"\x1b[1;2R")
                got = got.replace(b"\x1b[6n", b"")
    return got


read_for(3.0)  # the title, then the site list
latencies = []
for _ in range(presses):
    os.write(fd, b"\x1b[B")
    sent = time.monotonic()
    r, _, _ = select.select([fd], [], [], 1.0)
    if r:
        latencies.append((time.monotonic() - sent) * 1000)
    read_for(0.3)
os.write(fd, b"\x1b")
read_for(0.5)
os.kill(pid, 9)
os.waitpid(pid, 0)
print(f"{len(latencies)} of {presses} presses answered: median {statistics.median(latencies):.1f} ms, "
      f"at most {max(latencies):.1f} ms")
