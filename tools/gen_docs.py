"""Writes each function's documentation from its one source, docs/functions.toml, into the
three places a reader meets it: the module's doc strings (src/entry/docstrings.h, which
src/entry/quorvel.cpp uses), the typing stub (quorvel/__init__.pyi: each documented
function's definition, in its place) and the guide's table of colour forms and alpha units
(docs/guide.md). `--check` writes nothing and exits 1 naming each file that is out of date.

The stub's other definitions (classes, private names, functions not documented here) are
left as they stand."""
import argparse
import ast
import os
import sys
import textwrap
import tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE = os.path.join(ROOT, "docs", "functions.toml")
HEADER = os.path.join(ROOT, "src", "entry", "docstrings.h")
STUB = os.path.join(ROOT, "quorvel", "__init__.pyi")
GUIDE = os.path.join(ROOT, "docs", "guide.md")

WIDTH = 92
REQUIRED = {"signature", "summary"}
OPTIONAL = {"colours", "alpha", "text"}
ARGUMENT_LABELS = (("colours", "Colour arguments"), ("alpha", "Alpha arguments"))
TABLE_HEAD = "| Function | Colour arguments | Alpha arguments |\n|---|---|---|\n"
TABLE_NOTE = "<!-- The table's rows are written from docs/functions.toml by tools/gen_docs.py. -->\n"

# The colour forms and alpha units, explained in help() under a function that names them.
FORMS = {
    "colour value": "A colour value is the scripts' colour 0xBBGGRR, red in the low byte "
                    "(0x0000FF is red).",
    "pixel value": "A pixel value is a pixel in the surface's own format, as "
                   "surface.map_rgb((r, g, b)) gives it (0xFF0000 is red on the usual display).",
    "byte alpha": "A byte alpha is an int 0 to 255 of which only the low byte counts; 255 "
                  "covers the background, 0 leaves it (darkened a step). Not an opacity.",
    "opacit": "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.",
}


def load(path=SOURCE):
    """The documented functions: name -> its table, in the file's order."""
    with open(path, "rb") as f:
        entries = tomllib.load(f)
    for name, entry in entries.items():
        missing, unknown = REQUIRED - set(entry), set(entry) - REQUIRED - OPTIONAL
        if missing or unknown:
            raise ValueError(f"{path}: [{name}] lacks {sorted(missing)} or has unknown keys "
                             f"{sorted(unknown)}: it takes {sorted(REQUIRED)} and {sorted(OPTIONAL)}")
    return entries


def parse_signature(name, signature):
    """The ast of `def name<signature>: ...`."""
    return ast.parse(f"def {name}{signature}: ...").body[0]


def plain(text):
    return text.replace("`", "")


def paragraphs(text):
    return [" ".join(p.split()) for p in text.strip().split("\n\n") if p.strip()]


def body(entry, width=WIDTH):
    """The doc string: the summary line as it stands, then the colour and alpha arguments,
    the rest of the text, and what the forms they name are."""
    parts = []
    argument_lines = [f"{label}: {plain(entry[key])}." for key, label in ARGUMENT_LABELS
                      if entry.get(key, "none") != "none"]
    if argument_lines:
        parts.append("\n".join(textwrap.fill(line, width) for line in argument_lines))
    parts += [textwrap.fill(p, width) for p in paragraphs(entry.get("text", ""))]
    named = entry.get("colours", "") + " " + entry.get("alpha", "")
    forms = [explained for form, explained in FORMS.items() if form in named]
    if forms:
        parts.append("\n".join(textwrap.fill(f, width) for f in forms))
    return "\n\n".join([entry["summary"], *parts])


def parameters(args, typed):
    """The parameters of `args` (an ast.arguments) as texts, with annotations when `typed`,
    the way a doc string's signature (`typed` false) or the stub writes them."""
    positional = args.posonlyargs + args.args
    defaults = [None] * (len(positional) - len(args.defaults)) + list(args.defaults)

    def shown(arg, default=None, prefix=""):
        text = prefix + arg.arg
        if typed and arg.annotation is not None:
            text += f": {ast.unparse(arg.annotation)}"
        if default is not None:
            text += (" = " if typed else "=") + ast.unparse(default)
        return text

    parts = [shown(arg, default) for arg, default in zip(positional, defaults)]
    if args.posonlyargs:
        parts.insert(len(args.posonlyargs), "/")
    if args.vararg:
        parts.append(shown(args.vararg, prefix="*"))
    return parts


def text_signature(name, entry):
    """The signature as help() and inspect.signature read it: the names, kinds and defaults."""
    return f"{name}({', '.join(parameters(parse_signature(name, entry['signature']).args, typed=False))})"


# -- the C doc strings ----------------------------------------------------------------------

def c_literal(text):
    """`text` as C string literals, one per line of it."""
    lines = text.split("\n")
    pieces = [line + ("\n" if n < len(lines) - 1 else "") for n, line in enumerate(lines)]
    escaped = [p.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") for p in pieces if p]
    return "\n".join(f'    "{p}"' for p in escaped)


def header(entries):
    out = ["// The doc strings of the module's functions: written by tools/gen_docs.py from",
           "// docs/functions.toml, which is the place to edit them (`make test` checks that",
           "// they agree). Each starts with the signature that help() and inspect.signature read.",
           "#pragma once", "", "// clang-format off", "namespace qv::doc {", ""]
    for name, entry in entries.items():
        doc = f"{text_signature(name, entry)}\n--\n\n{body(entry)}"
        out.append(f"inline constexpr char {name}[] =\n{c_literal(doc)};")
    out += ["", "}  // namespace qv::doc", "// clang-format on", ""]
    return "\n".join(out)


# -- the typing stub ------------------------------------------------------------------------

def stub_definition(name, entry):
    """The stub's definition of a documented function, wrapped as the stub wraps them."""
    node = parse_signature(name, entry["signature"])
    params = parameters(node.args, typed=True)
    returns = ast.unparse(node.returns) if node.returns else "None"
    one_line = f"def {name}({', '.join(params)}) -> {returns}:"
    lines = [one_line] if len(one_line) <= 100 else [f"def {name}(", *wrapped(params, 96), f") -> {returns}:"]
    doc = textwrap.indent(body(entry, WIDTH - 4), "    ").split("\n")
    doc = [line.rstrip() for line in doc]
    if len(doc) == 1:
        lines.append(f'    """{doc[0].strip()}"""')
    else:
        lines += [f'    """{doc[0].strip()}', *doc[1:], '    """']
    return "\n".join(lines) + "\n"


def wrapped(params, width):
    """The parameters joined by commas into indented lines of about `width` characters,
    broken between parameters only (the `/` stays with the one before it)."""
    lines, line = [], ""
    for param in params:
        candidate = f"{line}, {param}" if line else param
        if line and param != "/" and len(candidate) + 5 > width:
            lines.append(f"    {line},")
            candidate = param
        line = candidate
    return lines + [f"    {line}"]


def stub(entries, current):
    """The stub with each documented function's definition written in its place; one the
    stub lacks is added at its end."""
    lines = current.splitlines(keepends=True)
    tree = ast.parse(current)
    spans = {node.name: (node.lineno - 1, node.end_lineno) for node in tree.body
             if isinstance(node, ast.FunctionDef) and node.name in entries}
    for name, (start, end) in sorted(spans.items(), key=lambda item: -item[1][0]):
        lines[start:end] = [stub_definition(name, entries[name])]
    added = [stub_definition(name, entry) for name, entry in entries.items() if name not in spans]
    return "".join(lines + added)


# -- the guide's table ----------------------------------------------------------------------

def guide_row(name, entry):
    signature = text_signature(name, entry).replace(", /", "").replace("/", "")
    return f"| `{signature}` | {entry.get('colours', 'none')} | {entry.get('alpha', 'none')} |\n"


def guide(entries, current):
    start = current.index(TABLE_HEAD)
    end = current.index("\n\n", start) + 1
    rows = [guide_row(n, e) for n, e in entries.items() if "colours" in e or "alpha" in e]
    before = current[:start]
    if not before.endswith(TABLE_NOTE):
        before += TABLE_NOTE
    return before + TABLE_HEAD + "".join(rows) + current[end:]


# -- writing and checking -------------------------------------------------------------------

def outputs(entries):
    """path -> the text it must have."""
    with open(STUB, encoding="utf-8") as f:
        current_stub = f.read()
    with open(GUIDE, encoding="utf-8") as f:
        current_guide = f.read()
    return {HEADER: header(entries), STUB: stub(entries, current_stub),
            GUIDE: guide(entries, current_guide)}


def stale(wanted):
    """The paths whose text differs from what they must have."""
    differing = []
    for path, text in wanted.items():
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except FileNotFoundError:
            same = False
        if not same:
            differing.append(path)
    return differing


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="write nothing; fail on a stale file")
    args = parser.parse_args(argv)
    wanted = outputs(load())
    differing = stale(wanted)
    if args.check:
        for path in differing:
            print(f"{os.path.relpath(path, ROOT)} is out of date with docs/functions.toml: "
                  "run /usr/bin/python3 tools/gen_docs.py")
        return 1 if differing else 0
    for path in differing:
        with open(path, "w", encoding="utf-8") as f:
            f.write(wanted[path])
        print(f"wrote {os.path.relpath(path, ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
