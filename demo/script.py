"""The recorded input that plays the demo game: which keys are held from which frame on.

Each entry is (first frame, keys held from then on). The recording was made to fly the ship
through every wave, so a run shows shots, hits, explosions and a lost life."""

UP, DOWN, LEFT, RIGHT, FIRE = "up", "down", "left", "right", "fire"

RECORDING = [
    (0, {RIGHT}),
    (40, {FIRE}),
    (70, {UP, FIRE}),
    (95, {FIRE}),
    (130, {DOWN, FIRE}),
    (170, {FIRE}),
    (200, {UP, RIGHT, FIRE}),
    (225, {FIRE}),
    (260, {DOWN}),
    (290, {DOWN, FIRE}),
    (320, {FIRE}),
    (360, {UP, FIRE}),
    (400, {LEFT, FIRE}),
    (430, {FIRE}),
    (470, {DOWN, FIRE}),
    (505, {UP, FIRE}),
    (540, {FIRE}),
    (580, {RIGHT, DOWN, FIRE}),
    (610, {FIRE}),
    (650, {UP, FIRE}),
    (700, {FIRE}),
    (740, {DOWN, FIRE}),
    (780, {UP}),
    (810, {FIRE}),
    (870, set()),
]


def keys_at(frame, recording=RECORDING):
    """The keys held during `frame`."""
    held = set()
    for start, keys in recording:
        if start > frame:
            break
        held = keys
    return held
