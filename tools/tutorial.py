"""Runs the Python blocks of docs/tutorial.md in order, in one namespace, inside a folder
(default: docs/images, where its pictures belong)."""
import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUTORIAL = os.path.join(ROOT, "docs", "tutorial.md")


def blocks(path=TUTORIAL):
    with open(path) as f:
        return re.findall(r"```python\n(.*?)```", f.read(), re.S)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "docs", "images"))
    folder = parser.parse_args(argv).folder
    os.makedirs(folder, exist_ok=True)
    os.chdir(folder)
    namespace = {"__name__": "__tutorial__"}
    for n, block in enumerate(blocks(), 1):
        exec(compile(block, f"{TUTORIAL} block {n}", "exec"), namespace)
    if os.path.exists("first-room.save"):
        os.remove("first-room.save")
    return 0


if __name__ == "__main__":
    sys.exit(main())
