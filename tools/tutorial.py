"""Runs the Python blocks of docs/tutorial.md in order inside a folder (default: docs/images,
where its pictures belong), as a reader does: each block pasted into one interactive
interpreter, line by line, so that a block that does not paste (a SyntaxError there) or
raises stops the run. A block that opens with `# NAME.py: a new process, beside MODULE.py
(blocks M to N)` runs as the program NAME.py in a new interpreter, beside the module made of
blocks M to N. The files the blocks write, but their pictures, are removed afterwards."""
import argparse
import code
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TUTORIAL = os.path.join(ROOT, "docs", "tutorial.md")
NEW_PROCESS = re.compile(r"# (\w+\.py): a new process, beside (\w+)\.py \(blocks (\d+) to (\d+)\)")
# What the blocks leave in the folder that is not a picture of the docs.
SCRATCH = ("first-room.save", "next-frame.bin", "__pycache__")


def blocks(path=None):
    with open(path or TUTORIAL) as f:
        return re.findall(r"```python\n(.*?)```", f.read(), re.S)


class BlockFailed(Exception):
    pass


class Paste(code.InteractiveConsole):
    """An interactive interpreter that stops at the first error of what is pasted into it."""

    def showsyntaxerror(self, *args, **kwargs):
        raise BlockFailed(f"{self.filename} does not paste into the interpreter: {sys.exc_info()[1]}")

    def showtraceback(self):
        raise BlockFailed(f"{self.filename} raised {sys.exc_info()[1]!r}") from sys.exc_info()[1]


def paste(console, block, where):
    """Feeds `block` to the console line by line, then the empty line that ends it."""
    console.filename = where
    for line in block.splitlines() + [""]:
        console.push(line)


def run_new_process(block, match, all_blocks):
    """Writes the module of blocks M to N and the program, and runs the program in a new
    interpreter with this one's warning options."""
    program, module, first, last = match.group(1), match.group(2), int(match.group(3)), int(match.group(4))
    with open(f"{module}.py", "w") as f:
        f.write("\n\n".join(all_blocks[first - 1:last]))
    with open(program, "w") as f:
        f.write(block)
    sys.stdout.flush()
    warnings = [f"-W{option}" for option in sys.warnoptions]
    try:
        done = subprocess.run([sys.executable, *warnings, program], timeout=120)
    finally:
        os.remove(program)
        os.remove(f"{module}.py")
    if done.returncode != 0:
        raise BlockFailed(f"{program}, run in a new process, exited with {done.returncode}")


def clean_up():
    for name in SCRATCH:
        if os.path.isdir(name):
            shutil.rmtree(name)
        elif os.path.exists(name):
            os.remove(name)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "docs", "images"))
    folder = parser.parse_args(argv).folder
    os.makedirs(folder, exist_ok=True)
    os.chdir(folder)
    console = Paste({"__name__": "__console__"})
    found = blocks()
    try:
        for n, block in enumerate(found, 1):
            match = NEW_PROCESS.match(block)
            if match:
                run_new_process(block, match, found)
            else:
                paste(console, block, f"{TUTORIAL} block {n}")
    except BlockFailed as e:
        print(e, file=sys.stderr)
        return 1
    finally:
        clean_up()
    return 0


if __name__ == "__main__":
    sys.exit(main())
