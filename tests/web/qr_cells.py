#!/usr/bin/env python3
"""Turns text drawn in half-block characters into a picture for a QR decoder:
qr_cells.py IN.txt OUT.pgm
IN is what a terminal shows (tmux capture-pane -p -e: its colours and reverse video are
followed) or plain lines of "█", "▀", "▄" and blanks (the ink is light). Each character is
two modules, one above the other; the picture gets 8 pixels a module and a light margin."""
import re, sys

SGR = re.compile(r"\x1b\[([0-9;]*)m")
ANSI = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205), (0, 205, 205), (229, 229, 229),
        (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0), (92, 92, 255), (255, 0, 255), (0, 255, 255),
        (255, 255, 255)]

def colour256(n):
    if n < 16: return ANSI[n]
    if n >= 232: v = 8 + 10 * (n - 232); return (v, v, v)
    levels = [0, 95, 135, 175, 215, 255]; n -= 16
    return (levels[n // 36], levels[(n // 6) % 6], levels[n % 6])

def light(rgb): return max(rgb) >= 96

def cells(line):
    """(character, foreground light, background light) for each cell of a line."""
    fg, bg, reverse = True, False, False  # the terminal's own: light ink on a dark ground
    out, pos = [], 0
    for m in SGR.finditer(line + "\x1b[m"):
        for ch in line[pos:m.start()]:
            f, b = (bg, fg) if reverse else (fg, bg)
            out.append((ch, f, b))
        pos = m.end()
        params = [int(p) if p else 0 for p in m.group(1).split(";")] if m.group(1) else [0]
        i = 0
        while i < len(params):
            p = params[i]
            if p == 0: fg, bg, reverse = True, False, False
            elif p == 7: reverse = True
            elif p == 27: reverse = False
            elif 30 <= p <= 37: fg = light(ANSI[p - 30])
            elif 90 <= p <= 97: fg = light(ANSI[p - 90 + 8])
            elif p == 39: fg = True
            elif 40 <= p <= 47: bg = light(ANSI[p - 40])
            elif 100 <= p <= 107: bg = light(ANSI[p - 100 + 8])
            elif p == 49: bg = False
            elif p in (38, 48) and i + 1 < len(params):
                if params[i + 1] == 5: c = colour256(params[i + 2]); i += 2
                else: c = tuple(params[i + 2:i + 5]); i += 4
                if p == 38: fg = light(c)
                else: bg = light(c)
            i += 1
    return out

rows = []
for line in open(sys.argv[1], encoding="utf-8").read().split("\n"):
    top, bottom = [], []
    for ch, f, b in cells(line):
        shape = {"\u2588": (f, f), "\u2580": (f, b), "\u2584": (b, f)}.get(ch, (b, b))
        top.append(shape[0]); bottom.append(shape[1])
    rows += [top, bottom]
width = max(len(r) for r in rows) + 8
rows = [[False] * 4 + r + [False] * (width - 4 - len(r)) for r in rows]
rows = [[False] * width] * 4 + rows + [[False] * width] * 4
k = 8
with open(sys.argv[2], "wb") as out:
    out.write(b"P5 %d %d 255\n" % (width * k, len(rows) * k))
    for r in rows:
        line = bytes(255 if v else 0 for v in r for _ in range(k))
        out.write(line * k)
