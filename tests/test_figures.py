"""The tools behind the pictures of the docs run and write what they promise: the pixel
operation pictures (the same bytes every run), the frame-time figure and tables in a quick
run, and the bench figure and table with their goals."""
import json
import os
import re

import pygame
import pytest

import perfdoc
from conftest import ROOT, run_python

pytest.importorskip("matplotlib")

PICTURES = ("gradients", "rectangles", "tint", "additive", "flips", "scalecache")
PAGE = "# Performance\n\nText before.\n\n{section}\n\nText after.\n"


def run_tool(name, *args):
    tool = os.path.join(ROOT, "tools", name)
    code = f"import runpy, sys; sys.argv = [{tool!r}, *{list(args)!r}]; runpy.run_path({tool!r}, run_name='__main__')"
    result = run_python(code)
    assert result.returncode == 0, result.stderr
    return result.stdout


def between(text, name):
    begin, end = perfdoc.markers(name)
    assert text.count(begin) == 1 and text.count(end) == 1
    return text.split(begin, 1)[1].split(end, 1)[0]


def test_pixel_pictures_are_written_and_the_same_every_run(tmp_path):
    first, second = tmp_path / "a", tmp_path / "b"
    run_tool("docs_images.py", "--out-dir", str(first))
    run_tool("docs_images.py", "--out-dir", str(second), "--only", "additive,tint")
    for name in PICTURES:
        image = pygame.image.load(str(first / f"{name}.png"))
        w, h = image.get_size()
        assert 300 <= w <= 1000 and 150 <= h <= 600, (name, w, h)
        # a picture, not a blank plate: many distinct colours
        assert len(set(pygame.image.tostring(image, "RGB")[::3 * 97])) > 20, name
    for name in ("additive", "tint"):  # the particles are seeded, the cache builds the same frames
        assert (first / f"{name}.png").read_bytes() == (second / f"{name}.png").read_bytes()


def test_frame_time_quick_run_writes_the_figure_and_its_tables(tmp_path):
    sections = "\n\n".join(f"{begin}\nold table\n{end}" for begin, end in
                             (perfdoc.markers("frame-time table"), perfdoc.markers("demo frame table")))
    doc = tmp_path / "performance.md"
    doc.write_text(PAGE.format(section=sections))
    out = run_tool("frame_time.py", "--quick", "--out-dir", str(tmp_path), "--doc", str(doc))
    assert pygame.image.load(str(tmp_path / "frame_time.png")).get_width() > 400
    text = doc.read_text()
    assert text.startswith("# Performance\n\nText before.") and text.endswith("Text after.\n")
    body = between(text, "frame-time table")
    assert "old table" not in body
    rows = [line for line in body.splitlines() if re.match(r"\| [\d,]+ \|", line)]
    assert [row.split("|")[1].strip() for row in rows] == ["100", "300"]
    for row in rows:
        cells = [c.strip().strip("*") for c in row.split("|")[2:-1]]
        q, p = [float(c) for c in cells[:4]], [float(c) for c in cells[4:8]]
        assert all(v > 0 for v in q + p)
        # the speed-up is the ratio of the totals (shown rounded, so within a rounding step)
        assert cells[8].endswith("x")
        assert float(cells[8][:-1]) == pytest.approx(p[3] / q[3], abs=0.06)
    assert rows[0] in out
    demo = between(text, "demo frame table")
    assert re.search(r"^60 frames in [\d.]+ s: [\d.]+ frames per second", demo.strip())
    phases = re.findall(r"^\| (\w+) \| ([\d.]+) \|$", demo, re.M)
    assert [p for p, _ in phases] == ["steps", "backgrounds", "instances", "particles", "HUD"]
    total = float(re.search(r"\| \*\*total\*\* \| \*\*([\d.]+)\*\* \|", demo).group(1))
    assert total == pytest.approx(sum(float(ms) for _, ms in phases), abs=0.04)  # six roundings


def test_bench_plot_marks_goals_met_and_missed(tmp_path):
    records = [
        {"group": "particles", "name": "step", "subject": "quorvel.CParticle_step", "anchor": "pure-Python step",
         "subject_s": 1e-7, "anchor_s": 8e-7, "ratio": 8.0},
        {"group": "particles", "name": "system of 10000", "subject": "particles_step_and_render",
         "anchor": "pure-Python system", "subject_s": 1e-3, "anchor_s": 5e-3, "ratio": 5.0},
        {"group": "zelvar", "name": "v + 1", "subject": "ZelVar", "anchor": "pure-Python variable",
         "subject_s": 4e-8, "anchor_s": 1.6e-7, "ratio": 4.0},
    ]
    bench = tmp_path / "bench.json"
    bench.write_text(json.dumps(records))
    groups = sorted(name[len("bench_"):-3] for name in os.listdir(os.path.join(ROOT, "bench"))
                    if name.startswith("bench_") and name.endswith(".py"))
    (tmp_path / "bench-meta.json").write_text(json.dumps({"cpu_model": "Test CPU", "simd_level": "sse2",
                                                          "groups": groups}))
    doc = tmp_path / "performance.md"
    out = run_tool("bench_plot.py", "--input", str(bench), "--output", str(tmp_path / "bench.png"),
                   "--doc", str(doc))
    assert "3 comparisons" in out
    assert "'InstanceList.remove at 500 of 1000'" in out  # a goal without a result is named
    assert pygame.image.load(str(tmp_path / "bench.png")).get_height() > 100
    body = between(doc.read_text(), "bench table")
    assert "Test CPU" in body and "sse2" in body
    assert re.search(r"\| step \| quorvel.CParticle_step \| 100 ns \| pure-Python step \| 800 ns \| 8.00 \| 6 met \|", body)
    assert re.search(r"\| system of 10000 \|.*\| 5.00 \| 10 \*\*missed\*\* \|", body)
    assert re.search(r"\| v \+ 1 \|.*\| 4.00 \|  \|", body)


@pytest.mark.parametrize("distribution, mark", [("pygame", "2 **missed**"), ("pygame-ce", "1 met")])
def test_bench_goals_follow_the_pygame_measured(tmp_path, distribution, mark):
    """pygame-ce's vectorised blitter is an anchor to keep up with, pygame's scalar one to double."""
    records = [{"group": "frame", "name": "alpha blit 640x480", "subject": "quorvel draw_sprite_ext",
                "anchor": "pygame per-pixel-alpha blit", "subject_s": 4e-5, "anchor_s": 6e-5, "ratio": 1.5}]
    bench = tmp_path / "bench.json"
    bench.write_text(json.dumps(records))
    groups = sorted(name[len("bench_"):-3] for name in os.listdir(os.path.join(ROOT, "bench"))
                    if name.startswith("bench_") and name.endswith(".py"))
    (tmp_path / "bench-meta.json").write_text(json.dumps({"groups": groups, "pygame_distribution": distribution}))
    doc = tmp_path / "performance.md"
    run_tool("bench_plot.py", "--input", str(bench), "--output", str(tmp_path / "bench.png"), "--doc", str(doc))
    assert f"| 1.50 | {mark} |" in between(doc.read_text(), "bench table")


@pytest.mark.parametrize("meta", [{"groups": ["particles"]}, None])
def test_bench_plot_refuses_a_partial_run(tmp_path, meta):
    """A run of some groups (make bench ONLY=...), or one whose groups are unknown, rewrites
    neither the figure nor the table."""
    record = {"group": "particles", "name": "step", "subject": "quorvel.CParticle_step",
              "anchor": "pure-Python step", "subject_s": 1e-7, "anchor_s": 8e-7, "ratio": 8.0}
    (tmp_path / "bench.json").write_text(json.dumps([record]))
    if meta is not None:
        (tmp_path / "bench-meta.json").write_text(json.dumps(meta))
    doc = tmp_path / "performance.md"
    doc.write_text(PAGE.format(section="\n".join(perfdoc.markers("bench table"))))
    before = doc.read_text()
    tool = os.path.join(ROOT, "tools", "bench_plot.py")
    result = run_python(f"import runpy, sys; sys.argv = [{tool!r}, '--input', {str(tmp_path / 'bench.json')!r}, "
                        f"'--output', {str(tmp_path / 'bench.png')!r}, '--doc', {str(doc)!r}]; "
                        f"runpy.run_path({tool!r}, run_name='__main__')")
    assert result.returncode != 0 and "partial run" in result.stderr
    assert doc.read_text() == before and not (tmp_path / "bench.png").exists()


@pytest.mark.parametrize("page", ["README.md", "docs/guide.md", "docs/performance.md"])
def test_every_picture_a_page_shows_is_checked_in(page):
    path = os.path.join(ROOT, page)
    with open(path) as f:
        shown = re.findall(r"!\[[^\]]*\]\(([^)]+)\)", f.read())
    assert shown, f"{page} shows no picture"
    for target in shown:
        image = os.path.normpath(os.path.join(os.path.dirname(path), target))
        assert os.path.isfile(image), f"{page} shows {target}, which is missing"
        assert pygame.image.load(image).get_width() > 0
