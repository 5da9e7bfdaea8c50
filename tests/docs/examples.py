#!/usr/bin/env python3
"""Every example of the README and the guides that shows a command with its output
(an indented `$ kov ...` line and the lines below it) prints that output today: the
command is run as written from the source tree, with `kov` the built program and no
kov.conf, and its standard output compared line for line.

examples.py SOURCE-DIR path/to/kov
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile


def examples(page):
    lines = page.read_text(encoding="utf-8").splitlines()
    i = 0
    while i < len(lines):
        m = re.match(r"^( {4,})\$ (.*)$", lines[i])
        if not m:
            i += 1
            continue
        indent, command, start = m.group(1), m.group(2), i + 1
        output = []
        i += 1
        while i < len(lines) and lines[i].startswith(indent) and not lines[i][len(indent):].startswith("$ "):
            output.append(lines[i][len(indent):])
            i += 1
        yield start, command, output


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    kov = pathlib.Path(sys.argv[2]).resolve()
    pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    failed = 0
    with tempfile.TemporaryDirectory() as config:
        env = dict(os.environ, XDG_CONFIG_HOME=config)
        env.pop("KOV", None)
        for page in pages:
            for line, command, output in examples(page):
                where = f"{page.relative_to(root)}:{line}"
                # `kov` in the example is the built program.
                script = f'kov() {{ "{kov}" "$@"; }}\n{command}\n'
                run = subprocess.run(["bash", "-c", script], cwd=root, env=env, capture_output=True, text=True,
                                     timeout=60)
                got = run.stdout.splitlines()
                if got == output:
                    print(f"ok - {where}: {command}")
                    continue
                failed += 1
                print(f"FAILED - {where}: {command} prints otherwise (status {run.returncode}):")
                for want, have in zip(output + [""] * len(got), got + [""] * len(output)):
                    if want != have:
                        print(f"    documented: {want}\n    printed:    {have}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
