#!/usr/bin/env python3
"""Every link and picture of the documentation resolves: the file is in the tree and the
#anchor is a heading of it (as GitHub forms a heading's anchor).

links.py ROOT [FILE.md ...]   (without files: README.md, src/README.md and docs/*.md)
"""
import pathlib
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^(    |\t)")


def anchor(heading):
    text = re.sub(r"[^\w\- ]", "", heading.strip().lower())
    return text.replace(" ", "-")


def anchors(path):
    if path.suffix != ".md":
        return set()
    found = set()
    for line in path.read_text(encoding="utf-8").splitlines():
        m = re.match(r"^#{1,6}\s+(.*)$", line)
        if m:
            found.add(anchor(m.group(1)))
    return found


def check(root, page):
    faults = []
    for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
        if FENCE.match(line):  # an indented example, not text
            continue
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):  # http:, https:, mailto: are not looked up
                continue
            name, _, mark = target.partition("#")
            dest = (page.parent / name).resolve() if name else page
            where = f"{page.relative_to(root)}:{number}: {target}"
            if not dest.exists():
                faults.append(f"{where}: no such file")
            elif mark and mark not in anchors(dest):
                faults.append(f"{where}: no heading with that anchor")
    return faults


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    pages = [root / p for p in sys.argv[2:]] or (
        [root / "README.md", root / "src" / "README.md"] + sorted((root / "docs").glob("*.md")))
    faults = [f for page in pages for f in check(root, page)]
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
