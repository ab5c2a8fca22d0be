"""Generating one call from (seed, index), running it, and checking what came of it.

The rules a call is held to:
- it returns or raises an ordinary exception (ORDINARY), or an exception raised by Python
  code it ran (a hostile object's, the host's); SystemError anywhere in the exception chain,
  or a message about a NULL result, is a finding, and so is any other exception raised by
  the module itself;
- the bytes of every guarded Surface's parent outside the guarded subsurface are unchanged;
- a pure drawing call gives the same bytes and the same outcome at every SIMD level;
- a call that raises before a pixel changes leaves its target's bytes as they were when it
  raises anything but pygame's error (a blit of a locked surface fails midway, as pygame's
  own does), unless a hook re-created, resized or closed surfaces meanwhile.
A crash or a sanitizer report ends the worker process; the driver reports it.
"""
import gc
import os
import pickle
import random
import sys

from fuzz import pool  # first: it readies the process before pygame is imported

import numpy  # noqa: E402
import pygame  # noqa: E402
from fuzz.families import load  # noqa: E402

FAMILIES = load()

ORDINARY = (TypeError, ValueError, OverflowError, IndexError, LookupError, RuntimeError,
            MemoryError, pygame.error, NotImplementedError, ZeroDivisionError, AttributeError,
            pickle.PickleError, pool.HostileError)

GC_THRESHOLD = gc.get_threshold()
SIMD_LEVELS = pool.simd_levels()
DEFAULT_LEVEL = pool.quorvel._simd_level()
HOST_MODULES = (pool.zel6, pool.zelapi)
HOST_BASELINE = [(vars(m), dict(vars(m))) for m in HOST_MODULES]
GAME_LISTS = ("sprites", "backgrounds", "rooms", "objects")
NAMESPACE = {n: getattr(pool, n) for n in pool.__all__}
THIS_FILE = os.path.abspath(__file__)


class Finding:
    def __init__(self, kind, call, seed, index, detail):
        self.kind, self.family, self.seed, self.index = kind, call.family, seed, index
        self.source, self.detail = call.source(), detail

    def as_dict(self):
        return dict(kind=self.kind, family=self.family, seed=self.seed, index=self.index,
                    source=self.source, detail=self.detail)


def generate(seed, index, only=()):
    """The call number `index` of the run seeded `seed`: a function of the two alone."""
    rng = random.Random(f"{seed}:{index}")
    names = [n for n in FAMILIES if not only or n in only]
    family = FAMILIES[rng.choices(names, [FAMILIES[n].weight for n in names])[0]]
    call = family.draw(pool.Gen(rng))
    call.family = family.name
    return call


def execute(call):
    """Runs the call in a fresh namespace; returns (exception or None, guards, verdict on the
    kept target or None)."""
    pool.begin_call(call.source())
    ns = dict(NAMESPACE)
    error = kept = None
    try:
        for statement in call.setup:
            exec(compile(statement, "<fuzz>", "exec"), ns)
        if call.keeps:
            kept = ns.get(call.keeps), pool.surface_bytes(ns.get(call.keeps))
        eval(compile(call.expr, "<fuzz>", "eval"), ns)
    except KeyboardInterrupt:
        raise
    except BaseException as e:  # noqa: B902  (every outcome is judged below)
        error = e
    ns.clear()
    guards = list(pool.GUARDS)
    pool.GUARDS.clear()
    return error, guards, judge_kept(error, kept)


def judge_kept(error, kept):
    """(kind, detail) when a call that raised changed the bytes of the target it keeps."""
    if error is None or kept is None or kept[1] is None or pool.RESHAPED[0]:
        return None
    if isinstance(error, pygame.error):
        return None
    after = pool.surface_bytes(kept[0])
    if after is None or after == kept[1]:
        return None
    n = min(len(after), len(kept[1]))
    first = next((i for i in range(n) if after[i] != kept[1][i]), n) // 4
    return "changed-then-raised", (f"{type(error).__name__}: {str(error)[:200]}; the target's "
                                   f"pixel {first} changed before it")


def _chain(error):
    seen = []
    while error is not None and len(seen) < 16 and error not in seen:
        seen.append(error)
        error = error.__cause__ or error.__context__
    return seen


HOST_DIR = os.path.dirname(os.path.abspath(pool.zel6.__file__))


def _raised_by_python_code(error):
    """True when the innermost frame of the traceback is Python code the call ran on
    purpose (a hostile object's hook, the host's), not the module's own error."""
    tb = error.__traceback__
    while tb is not None and tb.tb_next is not None:
        tb = tb.tb_next
    if tb is None:
        return False
    code = tb.tb_frame.f_code
    if code.co_filename.startswith("<draw") or code.co_qualname == "HostileSystem.py_RealDraw":
        return True  # a room's draw code
    if os.path.dirname(os.path.abspath(code.co_filename)) == HOST_DIR:
        return True
    return code.co_filename == pool.__file__ and code.co_qualname.startswith(
        ("Hostile", "SpriteLike", "_act", "cyclic", "loaders", "_recording_ports"))


def judge_error(error):
    """None for an acceptable outcome, else (kind, detail)."""
    if error is None:
        return None
    for e in _chain(error):
        text = str(e)
        if isinstance(e, SystemError):
            return "SystemError", f"{type(e).__name__}: {text[:300]}"
        if "NULL" in text or "without setting an" in text or "with an exception set" in text:
            return "SystemError", f"{type(e).__name__}: {text[:300]}"
    if isinstance(error, ORDINARY) or _raised_by_python_code(error):
        return None
    return "exception", f"{type(error).__name__}: {str(error)[:300]}"


def judge_guards(guards):
    """(kind, detail) for the first guarded parent changed outside its subsurface."""
    for parent, region, before in guards:
        after = bytes(parent.get_buffer().raw)
        if region is None or after == before:
            continue
        x, y, w, h = region
        bpp, pitch = parent.get_bytesize(), parent.get_pitch()
        a = numpy.frombuffer(before, numpy.uint8).reshape(-1, pitch)
        b = numpy.frombuffer(after, numpy.uint8).reshape(-1, pitch)
        changed = a != b
        changed[y:y + h, x * bpp:(x + w) * bpp] = False
        if changed.any():
            row, col = (int(v) for v in numpy.argwhere(changed)[0])
            return "outside-write", (
                f"{int(changed.sum())} bytes of the {parent.get_size()} parent outside the "
                f"subsurface ({x}, {y}, {w}, {h}) changed; first at row {row}, byte {col}: "
                f"{a[row, col]:#04x} -> {b[row, col]:#04x}")
    return None


def _outcome(error, guards):
    text = None if error is None else f"{type(error).__name__}: {error}"
    return text, [bytes(parent.get_buffer().raw) for parent, _, _ in guards]


def _set_level(name):
    if pool.HOOKS is not None:
        pool.HOOKS.set_simd_level(name)


INSTANCES = dict(pool.zelapi.instances)
DRAW_PROPS = (pool.zelapi.py_draw_props.color, pool.zelapi.py_draw_props.alpha)


def reset():
    """Puts the process back as it was before the call."""
    sys.stderr = pool.STDERR
    # The host's namespaces first: a call may have swapped in draw settings of its own.
    for namespace, baseline in HOST_BASELINE:
        if len(namespace) != len(baseline) or any(namespace.get(k, namespace) is not v
                                                  for k, v in baseline.items()):
            for k in set(namespace) - set(baseline):
                del namespace[k]
            namespace.update(baseline)
    zelapi = pool.zelapi
    if zelapi.py_self_stack:
        zelapi.py_self_stack.clear()
    props = zelapi.py_draw_props
    if (props.color, props.alpha) != DRAW_PROPS:
        props.color, props.alpha = DRAW_PROPS
    if pool.HOOKS is not None:
        pool.HOOKS.set_frame_clock(None)
    if pool.zelapi.instances != INSTANCES:
        pool.zelapi.instances.clear()
        pool.zelapi.instances.update(INSTANCES)
    if gc.get_threshold() != GC_THRESHOLD:
        gc.collect()
        gc.set_threshold(*GC_THRESHOLD)
    game = pool.zel6.game
    for name in GAME_LISTS:
        if getattr(game, name, None) != []:
            setattr(game, name, [])
    pool.ensure_display()
    if pool.HOOKS is not None and pool.quorvel._simd_level() != DEFAULT_LEVEL:
        _set_level(DEFAULT_LEVEL)


UNRAISABLE = []


def _unraisable(info):
    UNRAISABLE.append(info.exc_value)


def check(call, seed, index):
    """Runs `call` (at every SIMD level when it is pure) and returns its findings."""
    findings = []
    UNRAISABLE.clear()
    saved_hook, sys.unraisablehook = sys.unraisablehook, _unraisable
    try:
        _check(call, seed, index, findings)
    finally:
        sys.unraisablehook = saved_hook
    return findings


def _run_levels(call, seed, index, levels, findings):
    """Runs `call` at each level; returns [(level, outcome)] for the levels compared."""
    outcomes = []
    for level in levels:
        if level is not None:
            _set_level(level)
        error, guards, kept = execute(call)
        for verdict in (judge_error(error), judge_guards(guards), kept):
            if verdict:
                findings.append(Finding(*verdict[:1], call, seed, index, verdict[1]))
        if level is not None:
            outcomes.append((level, _outcome(error, guards)))
        del error, guards
        reset()
        if findings:
            break
    return outcomes


def _mismatch(outcomes):
    first_level, first = outcomes[0]
    for level, other in outcomes[1:]:
        if other != first:
            what = "outcome" if other[0] != first[0] else "bytes"
            return f"{what} at {level} differs from {first_level}: {other[0]!r} vs {first[0]!r}"
    return None


def _check(call, seed, index, findings):
    levels = SIMD_LEVELS if call.simd and len(SIMD_LEVELS) > 1 else [None]
    outcomes = _run_levels(call, seed, index, levels, findings)
    if len(outcomes) > 1 and not findings and _mismatch(outcomes):
        # A finaliser of an earlier call's garbage (one that closes the display, say) may
        # have run during one of the levels: collect it and compare again before reporting.
        gc.collect()
        reset()
        outcomes = _run_levels(call, seed, index, levels, findings)
        difference = None if findings else _mismatch(outcomes)
        if difference:
            findings.append(Finding("simd", call, seed, index, difference))
    for e in UNRAISABLE:
        if judge_error(e) and isinstance(e, SystemError):
            findings.append(Finding("SystemError", call, seed, index, f"unraisable: {e}"))
    UNRAISABLE.clear()
