"""Rooms and instances against what a runtime without quorvel does: InstanceList.remove against
list.remove of the same item, each timed as a remove and a re-insert at the same position so
that every run sees the same 1,000 items."""
import zelapi
from harness import loop
from quorvel import InstanceList
from scene import display


def run_instancelist(bench, group):
    items = [zelapi.ObjectInstance() for _ in range(1000)]
    stmt = "l.remove(x); l.insert(500, x)"
    bench.compare("InstanceList.remove at 500 of 1000", "InstanceList", "list.remove",
                  loop(stmt, {"l": InstanceList(items), "x": items[500]}),
                  loop(stmt, {"l": list(items), "x": items[500]}), group=group)


def run(bench, group):
    display()
    run_instancelist(bench, group)
