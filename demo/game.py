"""The demo game's rules: a ship flying right through waves of enemies, shooting them down.

Everything here is deterministic: the same recorded keys give the same game, frame for frame.
The game keeps its state in host instances (positions, sprites, scales, angles, tints and
alphas that room drawing reads) and in script variables (score, lives, kills per enemy kind).
"""
import math

import script

ROOM_W, ROOM_H = 2400, 200
SHIP_SPEED = 1.6
SHOT_SPEED = 6.0
FIRE_COOLDOWN = 8
INVULNERABLE = 90

SAUCER, SPINNER = 0, 1
POINTS = {SAUCER: 100, SPINNER: 150}
RADIUS = {"ship": 9, "shot": 4, SAUCER: 12, SPINNER: 11}
# Colour values (red in the low byte) that tint each wave's enemies.
TINTS = [0xFFFFFF, 0xB0FFFF, 0xFFD0A0, 0xA0FFB0, 0xFFB0E0]

# (frame, kind, count, y of the first, spacing in frames): waves enter at the view's right edge,
# and come round again every WAVE_PERIOD frames for as long as the game is played.
WAVE_PERIOD = 900
WAVES = [
    (30, SAUCER, 5, 60, 14),
    (120, SPINNER, 4, 130, 18),
    (210, SAUCER, 6, 110, 12),
    (300, SPINNER, 6, 50, 10),
    (390, SAUCER, 4, 140, 16),
    (450, SPINNER, 5, 90, 12),
    (540, SAUCER, 8, 70, 9),
    (640, SPINNER, 8, 120, 8),
    (760, SAUCER, 6, 100, 10),
]


def spawns_at(frame):
    """(kind, y, n, wave) of every enemy that enters in `frame`."""
    round_, frame = divmod(frame, WAVE_PERIOD)
    for wave, (start, kind, count, y, spacing) in enumerate(WAVES, round_ * len(WAVES)):
        offset = frame - start
        if offset >= 0 and offset % spacing == 0 and offset // spacing < count:
            n = offset // spacing
            yield kind, y + (n % 3 - 1) * 18, n, wave


def hit(a, b, ra, rb):
    return (a.x - b.x) ** 2 + (a.y - b.y) ** 2 <= (ra + rb) ** 2


class Game:
    """The rules, over a `stage` that creates, removes and draws things (see run.py)."""

    def __init__(self, stage, variables):
        self.stage = stage
        self.score, self.lives, self.kills = variables
        self.frame = 0
        self.ship = stage.spawn("ship", 60.0, 100.0)
        self.ship.fire_wait = 0
        self.ship.invulnerable = 0
        self.shots, self.enemies = [], []

    @property
    def over(self):
        """The game is over once the last life is lost: the ship is gone, the enemies fly on."""
        return int(self.lives) <= 0

    # -- one step ----------------------------------------------------------------------

    def step(self, keys):
        if not self.over:
            self.move_ship(keys)
            if script.FIRE in keys and self.ship.fire_wait == 0:
                self.fire()
            self.ship.fire_wait = max(0, self.ship.fire_wait - 1)
        for kind, y, n, wave in spawns_at(self.frame):
            self.enter(kind, y, n, wave)
        self.move_shots()
        self.move_enemies()
        self.collide()
        if self.frame % 2 == 0 and not self.over:
            self.stage.smoke(self.ship.x - 18, self.ship.y)
        self.frame += 1

    def move_ship(self, keys):
        ship = self.ship
        speed = SHIP_SPEED + (1.0 if script.RIGHT in keys else 0.0) - (0.8 if script.LEFT in keys else 0.0)
        ship.x = min(ship.x + speed, ROOM_W - 40)
        dy = (2.0 if script.DOWN in keys else 0.0) - (2.0 if script.UP in keys else 0.0)
        ship.y = min(max(ship.y + dy, 16.0), ROOM_H - 40.0)
        ship.image_angle = -8 * dy  # leans into a climb or a dive
        if ship.invulnerable:
            ship.invulnerable -= 1
            ship.image_alpha = 0.35 if ship.invulnerable % 10 < 5 else 1.0
        else:
            ship.image_alpha = 1.0

    def fire(self):
        shot = self.stage.spawn("shot", self.ship.x + 20, self.ship.y)
        self.shots.append(shot)
        self.ship.fire_wait = FIRE_COOLDOWN

    def enter(self, kind, y, n, wave):
        x = self.stage.view_right() + 20
        enemy = self.stage.spawn("saucer" if kind == SAUCER else "spinner", float(x), float(y))
        enemy.kind, enemy.phase, enemy.base_y = kind, n * 0.7, float(y)
        enemy.image_blend = TINTS[wave % len(TINTS)]
        self.enemies.append(enemy)

    def move_shots(self):
        right = self.stage.view_right() + 40
        for shot in list(self.shots):
            shot.x += SHOT_SPEED
            if shot.x > right:
                self.drop(shot, self.shots)

    def move_enemies(self):
        left = self.stage.view_left() - 40
        for enemy in list(self.enemies):
            enemy.phase += 1
            if enemy.kind == SAUCER:
                enemy.x -= 1.2
                enemy.y = enemy.base_y + 22 * math.sin(enemy.phase / 14.0)
                enemy.image_index = int(enemy.phase) // 8 % 2  # the lights blink
            else:
                enemy.x -= 1.8
                enemy.y += max(-0.6, min(0.6, (self.ship.y - enemy.y) * 0.02))
                enemy.image_angle = (enemy.image_angle + 6) % 360
                pulse = round(1.0 + 0.2 * math.sin(enemy.phase / 6.0), 1)  # a few sizes, cached
                enemy.image_xscale = enemy.image_yscale = pulse
            if enemy.x < left:
                self.drop(enemy, self.enemies)

    def collide(self):
        for shot in list(self.shots):
            for enemy in list(self.enemies):
                if hit(shot, enemy, RADIUS["shot"], RADIUS[enemy.kind]):
                    self.drop(shot, self.shots)
                    self.destroy(enemy)
                    break
        if self.ship.invulnerable or self.over:
            return
        for enemy in list(self.enemies):
            if hit(self.ship, enemy, RADIUS["ship"], RADIUS[enemy.kind]):
                self.destroy(enemy, scored=False)
                self.lose_life()
                break

    def lose_life(self):
        self.lives -= 1
        self.stage.explode(self.ship.x, self.ship.y, big=True)
        if self.over:
            self.ship.image_alpha = 0.0  # blown up
        else:
            self.ship.invulnerable = INVULNERABLE

    def destroy(self, enemy, scored=True):
        if scored:
            self.score += POINTS[enemy.kind]
            self.kills[enemy.kind] = self.kills[enemy.kind] + 1
        self.stage.explode(enemy.x, enemy.y)
        self.drop(enemy, self.enemies)

    def drop(self, inst, owner):
        owner.remove(inst)
        self.stage.remove(inst)

    # -- what the game looks like, for tests and the log -------------------------------

    def state(self):
        """The game's state as plain values, to compare runs."""
        def where(inst):
            return (round(inst.x, 3), round(inst.y, 3))
        return {
            "frame": self.frame,
            "score": int(self.score),
            "lives": int(self.lives),
            "over": self.over,
            "kills": [int(self.kills[SAUCER]), int(self.kills[SPINNER])],
            "ship": where(self.ship),
            "shots": [where(s) for s in self.shots],
            "enemies": [(e.kind,) + where(e) for e in self.enemies],
        }
