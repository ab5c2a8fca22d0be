"""Turns out/bench.json into docs/images/bench.png: one bar per comparison, the speed ratio
(anchor time / quorvel time) on a log axis, each bar's goal marked where the group has one."""
import argparse
import json
import os

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Goals of the comparisons that have one: (name, anchor) -> least ratio.
GOALS = {
    ("v[k] read", "plain list read"): 1 / 1.5,
    ("fast_draw_rectangle_color vgrad a=1 1920x1080", "SDL_FillRect same rectangle"): 0.9,
    ("fast_draw_rectangle_color vgrad a=0.5 1920x1080", "fill_translucent same rectangle"): 0.9,
    ("fill_translucent 1920x1080", "SDL_FillRect same rectangle"): 0.8,
    ("Room_Draw frame 2 views 1100 instances", "pure-Python frame"): 3.0,
    ("draw_sprite_ext cache hit", "host draw_sprite_ext"): 4.0,
    ("InstanceList.remove at 500 of 1000", "list.remove"): 0.5,
    ("step", "pure-Python step"): 6.0,
    ("dec_ttl_and_render cached 8x8 additive", "pure-Python step + BLEND_ADD blit"): 3.0,
    ("system of 10000", "pure-Python system"): 10.0,
    ("system of 10000", "Python loop of dec_ttl_and_render"): 2.0,
}

GROUP_COLOURS = ["#3b6fb6", "#d9822b", "#3a9e5c", "#b63b5a", "#7b5bb6", "#5bb6b0", "#8a8a3a"]


def plot(records, path):
    groups = sorted({r["group"] for r in records})
    colour = {g: GROUP_COLOURS[i % len(GROUP_COLOURS)] for i, g in enumerate(groups)}
    records = sorted(records, key=lambda r: (groups.index(r["group"]),))
    labels = [f"{r['name']}  vs  {r['anchor']}" for r in records]
    ratios = [r["ratio"] for r in records]
    height = max(3.0, 0.24 * len(records) + 1.2)
    fig, ax = plt.subplots(figsize=(11, height))
    ys = range(len(records))
    ax.barh(ys, ratios, color=[colour[r["group"]] for r in records], height=0.7)
    for y, r in zip(ys, records):
        goal = GOALS.get((r["name"], r["anchor"]))
        if goal is not None:
            ax.plot([goal, goal], [y - 0.45, y + 0.45], color="black", linewidth=2)
    ax.set_xscale("log")
    ax.axvline(1.0, color="grey", linewidth=0.8, linestyle="--")
    ax.set_yticks(list(ys))
    ax.set_yticklabels(labels, fontsize=7)
    ax.invert_yaxis()
    ax.set_xlabel("speed ratio: anchor time / quorvel time (log; > 1 is faster; black mark = goal)")
    handles = [plt.Rectangle((0, 0), 1, 1, color=colour[g]) for g in groups]
    ax.legend(handles, groups, loc="lower right", fontsize=8)
    fig.tight_layout()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fig.savefig(path, dpi=110)
    plt.close(fig)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--input", default=os.path.join(ROOT, "out", "bench.json"))
    parser.add_argument("--output", default=os.path.join(ROOT, "docs", "images", "bench.png"))
    args = parser.parse_args()
    with open(args.input) as f:
        records = json.load(f)
    plot(records, args.output)
    print(f"wrote {os.path.relpath(args.output)} ({len(records)} comparisons)")


if __name__ == "__main__":
    main()
