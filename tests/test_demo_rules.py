"""The demo game's rules on a stand-in stage: the last life ends the game, lives stop at zero,
and the waves come round again for a game played past the recording."""
from types import SimpleNamespace

import pytest

import game as rules
import script


class Stage:
    """Instances as plain records, and a log of what the rules asked for."""

    def __init__(self):
        self.explosions = []

    def spawn(self, kind, x, y):
        return SimpleNamespace(kind=kind, x=x, y=y, image_angle=0, image_alpha=1.0, image_index=0,
                               image_xscale=1.0, image_yscale=1.0, image_blend=0xFFFFFF)

    def remove(self, inst):
        pass

    def view_left(self):
        return 0

    def view_right(self):
        return 320

    def explode(self, x, y, big=False):
        self.explosions.append(big)

    def smoke(self, x, y):
        pass


def ram(g):
    """A saucer sitting on the ship."""
    enemy = g.stage.spawn("saucer", g.ship.x, g.ship.y)
    enemy.kind, enemy.phase, enemy.base_y = rules.SAUCER, 0, g.ship.y
    g.enemies.append(enemy)


def rammed(lives):
    g = rules.Game(Stage(), (0, lives, [0, 0]))
    ram(g)
    return g


@pytest.mark.parametrize("lives, over", [(2, False), (1, True)])
def test_a_hit_costs_a_life_and_the_last_one_ends_the_game(lives, over):
    g = rammed(lives)
    g.collide()
    assert (g.lives, g.over, g.stage.explosions) == (lives - 1, over, [False, True])  # the saucer, the ship
    assert (g.ship.image_alpha == 0.0) == over
    assert (g.ship.invulnerable > 0) != over


def test_after_the_game_is_over_lives_stay_at_zero_and_the_ship_stays_put():
    g = rammed(1)
    g.collide()
    where = (g.ship.x, g.ship.y)
    for _ in range(5):
        ram(g)
        g.step({script.UP, script.RIGHT, script.FIRE})
    assert (g.lives, g.over, (g.ship.x, g.ship.y), g.shots) == (0, True, where, [])


def test_the_waves_come_round_again():
    first = [list(rules.spawns_at(f)) for f in range(rules.WAVE_PERIOD)]
    again = [list(rules.spawns_at(f + rules.WAVE_PERIOD)) for f in range(rules.WAVE_PERIOD)]
    assert [[(k, y, n) for k, y, n, _ in s] for s in again] == [[(k, y, n) for k, y, n, _ in s] for s in first]
    assert any(first)
