"""Turns out/bench.json into docs/images/bench.png: one bar per comparison, the speed ratio
(anchor time / quorvel time) on a log axis, each bar's goal marked where the comparison has
one; and writes the same results as the bench table of docs/performance.md."""
import argparse
import importlib.util
import json
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path[:0] = [HERE, os.path.join(ROOT, "bench")]

import perfdoc  # noqa: E402
from goals import GOALS  # noqa: E402
from goals import goal_of as goal_for  # noqa: E402
from harness import _fmt as duration  # noqa: E402

GROUP_COLOURS = ["#3b6fb6", "#d9822b", "#3a9e5c", "#b63b5a", "#7b5bb6", "#5bb6b0", "#8a8a3a"]
MISSED = "#d62728"
SECTION = "bench table"


def goal_of(record, meta=None):
    return goal_for(record["name"], record["anchor"], (meta or {}).get("pygame_distribution", "pygame"))


def ordered(records):
    """Grouped by group name, in the order each group ran its comparisons."""
    groups = sorted({r["group"] for r in records})
    return groups, sorted(records, key=lambda r: groups.index(r["group"]))


def plot(records, path, meta=None):
    groups, records = ordered(records)
    colour = {g: GROUP_COLOURS[i % len(GROUP_COLOURS)] for i, g in enumerate(groups)}
    labels = [f"{r['name']}  vs  {r['anchor']}" for r in records]
    ratios = [r["ratio"] for r in records]
    fig, ax = plt.subplots(figsize=(11, 0.19 * len(records) + 1.6))
    ys = list(range(len(records)))
    ax.barh(ys, ratios, color=[colour[r["group"]] for r in records], height=0.72)
    low, high = min(ratios + [0.5]) / 1.6, max(ratios) * 2.2
    for y, r in zip(ys, records):
        goal = goal_of(r, meta)
        text = f"{r['ratio']:.2f}"
        if goal is not None:
            met = r["ratio"] >= goal
            ax.plot([goal, goal], [y - 0.48, y + 0.48], color="black" if met else MISSED, linewidth=2.2)
            text += f"  (goal {goal:.2g}{'' if met else ', missed'})"
        ax.text(max(r["ratio"], goal or 0) * 1.08, y, text, va="center", fontsize=6.5,
                color=MISSED if goal is not None and r["ratio"] < goal else "#333333")
    ax.set_xscale("log")
    ax.set_xlim(low, high)
    ax.set_ylim(len(records) - 0.4, -0.6)
    ax.axvline(1.0, color="grey", linewidth=0.8, linestyle="--")
    ax.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda v, _: f"{v:g}"))
    ax.grid(True, axis="x", which="major", color="#e4e4e4", linewidth=0.6)
    ax.set_axisbelow(True)
    ax.set_yticks(ys)
    ax.set_yticklabels(labels, fontsize=6.5)
    for tick, r in zip(ax.get_yticklabels(), records):
        tick.set_color(colour[r["group"]])
    ax.set_xlabel("speed ratio: anchor time / quorvel time (log scale; > 1 is faster; black bar = goal, red = missed)")
    title = "quorvel against the way without it (make bench)"
    if meta:
        title += f"\n{meta.get('cpu_model', '?')}, pixel kernels {meta.get('simd_level', '?')}"
    ax.set_title(title, fontsize=10)
    handles = [plt.Rectangle((0, 0), 1, 1, color=colour[g]) for g in groups]
    ax.legend(handles, groups, loc="lower right", fontsize=8, title="group", title_fontsize=8)
    fig.tight_layout()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    fig.savefig(path, dpi=80)
    plt.close(fig)


def table(records, meta=None):
    groups, records = ordered(records)
    lines = []
    if meta:
        lines.append(f"Measured on {meta.get('cpu_model', '?')} ({meta.get('cpu_count', '?')} logical CPUs), "
                     f"pixel kernels {meta.get('simd_level', '?')}, Python {meta.get('python', '?')}, "
                     f"pygame {meta.get('pygame', '?')}, SDL {meta.get('sdl', '?')}; commit "
                     f"{(meta.get('commit') or '?')[:10]}{' (with local changes)' if meta.get('dirty') else ''}, "
                     f"started {meta.get('started', '?')}.")
        lines.append("")
    lines.append("Ratio: anchor time / quorvel time, so above 1 quorvel is faster. Goal: the least "
                 "ratio asked for that comparison.")
    for group in groups:
        lines += ["", f"**{group}**", "",
                  "| comparison | quorvel | time | anchor | time | ratio | goal |",
                  "|---|---|---:|---|---:|---:|---|"]
        for r in records:
            if r["group"] != group:
                continue
            goal = goal_of(r, meta)
            mark = "" if goal is None else f"{goal:.2g} {'met' if r['ratio'] >= goal else '**missed**'}"
            lines.append(f"| {r['name']} | {r['subject']} | {duration(r['subject_s'])} | {r['anchor']} "
                         f"| {duration(r['anchor_s'])} | {r['ratio']:.2f} | {mark} |")
    return "\n".join(lines)


def unmatched_goals(records):
    present = {(r["name"], r["anchor"]) for r in records}
    return [key for key in GOALS if key not in present]


def partial_run(meta):
    """The groups that the run behind `meta` left out (all of them when it is not known)."""
    found = importlib.util.spec_from_file_location("bench_run", os.path.join(ROOT, "bench", "run.py"))
    bench_run = importlib.util.module_from_spec(found)
    found.loader.exec_module(bench_run)
    ran = set(meta.get("groups", ())) if meta else set()
    return [g for g in bench_run.all_groups() if g not in ran]


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", default=os.path.join(ROOT, "out", "bench.json"))
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "images", "bench.png"))
    parser.add_argument("--doc", default=perfdoc.DOC, help="the page whose bench table is rewritten")
    args = parser.parse_args(argv)
    with open(args.input) as f:
        records = json.load(f)
    meta_path = os.path.join(os.path.dirname(os.path.abspath(args.input)), "bench-meta.json")
    meta = None
    if os.path.exists(meta_path):
        with open(meta_path) as f:
            meta = json.load(f)
    missing = partial_run(meta)
    if missing:
        print(f"{os.path.relpath(args.input)} is a partial run (without {', '.join(missing)}): the figure and the "
              f"table come from one full run of make bench; nothing was rewritten", file=sys.stderr)
        return 1
    plot(records, args.output, meta)
    perfdoc.replace_section(args.doc, SECTION, table(records, meta))
    print(f"wrote {os.path.relpath(args.output)} ({len(records)} comparisons) and the bench table of "
          f"{os.path.relpath(args.doc)}")
    for name, anchor in unmatched_goals(records):
        print(f"note: no result for the goal of {name!r} against {anchor!r} (not run, or renamed)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
