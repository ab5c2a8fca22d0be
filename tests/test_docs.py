"""The documentation's examples run as written."""
import os
import re

from conftest import ROOT, run_python


def code_block(path, heading):
    """The first ```python block after `heading` in the Markdown file `path`."""
    with open(os.path.join(ROOT, path)) as f:
        text = f.read()
    section = text[text.index(heading):]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_readme_loading_example_runs():
    example = code_block("README.md", "## How a game runtime loads it")
    checks = ("\nassert quorvel._state()['screen'] is screen\n"
              "assert quorvel._bindings()['zelapi.draw_sprite_ext'] is zelapi.draw_sprite_ext\n"
              "print('loaded')\n")
    result = run_python(example + checks)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split()[-1] == "loaded"
