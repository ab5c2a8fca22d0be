"""Writes one picture per pixel operation into docs/images/: the vertical gradients, the
four-corner rectangles, tinting and fading through the sprite scale cache, the additive blit of
particles, the flips and the scale cache. Each is drawn by the module's own functions on small
surfaces, enlarged where the pixels matter, and labelled. The output is the same every run."""
import argparse
import os
import sys

os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "host"), os.path.join(ROOT, "demo")]

import pygame  # noqa: E402

import zel6  # noqa: E402,F401  (host modules before quorvel)
import zelapi  # noqa: E402

import art  # noqa: E402
import quorvel  # noqa: E402
import quorvel_testhooks  # noqa: E402
from level import rgb  # noqa: E402

BACK = (30, 31, 38)
INK = (235, 235, 240)
SOFT = (160, 162, 175)
GAP = 12


# -- composing a picture -----------------------------------------------------------------

class Plate:
    """Panels side by side (wrapping to new rows), each with a label of one or two lines
    under it, and a title line on top."""

    def __init__(self, title, width=720):
        self.title, self.width = title, width
        self.panels = []

    def add(self, surface, label, zoom=1):
        if zoom != 1:
            w, h = surface.get_size()
            surface = pygame.transform.scale(surface, (w * zoom, h * zoom))  # nearest pixel
        self.panels.append((surface, label))

    def render(self, fonts):
        big, small = fonts
        rows, row, x = [], [], GAP
        for panel in self.panels:
            w = max(panel[0].get_width(), max(small.size(line)[0] for line in panel[1].split("\n")))
            if row and x + w + GAP > self.width:
                rows.append(row)
                row, x = [], GAP
            row.append((panel, w))
            x += w + GAP
        rows.append(row)
        label_h = 2 * small.get_linesize() + 4
        heights = [max(p[0].get_height() for p, _ in r) + label_h for r in rows]
        width = max(GAP + sum(w + GAP for _, w in r) for r in rows)
        title_h = big.get_linesize() + GAP
        plate = pygame.Surface((width, title_h + sum(h + GAP for h in heights) + GAP // 2), 0, 32)
        plate.fill(BACK)
        plate.blit(big.render(self.title, True, INK), (GAP, GAP // 2 + 2))
        y = title_h
        for r, h in zip(rows, heights):
            x = GAP
            for (surface, label), w in r:
                plate.blit(surface, (x + (w - surface.get_width()) // 2, y))
                ly = y + h - label_h + 4
                for n, line in enumerate(label.split("\n")):
                    text = small.render(line, True, INK if n == 0 else SOFT)
                    plate.blit(text, (x + (w - text.get_width()) // 2, ly))
                    ly += small.get_linesize()
                x += w + GAP
            y += h + GAP
        return plate


def checker(w, h, cell=6, light=(150, 150, 158), dark=(96, 96, 104)):
    """A checkerboard, so that what lets the ground through shows as translucent."""
    s = pygame.Surface((w, h), 0, 32)
    s.fill(dark)
    for y in range(0, h, cell):
        for x in range((y // cell) % 2 * cell, w, 2 * cell):
            s.fill(light, (x, y, cell, cell))
    return s


def backdrop(w, h):
    """A checkerboard crossed by three coloured bands: a ground on which opacity shows."""
    s = checker(w, h)
    band = w // 6
    for n, colour in enumerate(((200, 60, 60), (60, 170, 80), (60, 90, 210))):
        s.fill(colour, (band * (2 * n) + band // 2, 0, band, h))
    return s


def on_display(screen, ground, draw):
    """`ground` put at the display's top left, `draw()` run, and that region copied out:
    for the operations that draw on the display itself."""
    screen.fill((0, 0, 0))
    screen.blit(ground, (0, 0))
    draw()
    return screen.subsurface((0, 0) + ground.get_size()).copy()


# -- the pictures ------------------------------------------------------------------------

def gradients(screen):
    """The five gradient rectangles over a translucency backdrop: one layer, then stacks of
    gradient (v) and constant (c) layers composited in one pass, bottom layer first."""
    plate = Plate("Vertical gradient rectangles: fast_draw_gradient_v and the layered composites")
    w, h = 120, 132

    def panel(draw, label):
        s = backdrop(w, h)
        draw(s, s.map_rgb)
        plate.add(s, label)

    panel(lambda s, px: quorvel.fast_draw_gradient_v(s, 8, 8, w - 8, h - 8, rgb(255, 220, 60),
                                                     rgb(120, 0, 160), 200),
          "fast_draw_gradient_v\nyellow to violet, alpha 200")
    panel(lambda s, px: quorvel.fast_draw_gradients_vc(s, 8, 8, w - 8, h - 8, rgb(20, 40, 120),
                                                       rgb(120, 220, 255), 1.0, px((255, 120, 0)), 0.35),
          "_vc: gradient 1.0\n+ orange 0.35")
    panel(lambda s, px: quorvel.fast_draw_gradients_vv(s, 8, 8, w - 8, h - 8, rgb(255, 0, 0),
                                                       rgb(0, 0, 255), 0.8, rgb(0, 0, 0),
                                                       rgb(255, 255, 255), 0.4),
          "_vv: red-blue 0.8\n+ black-white 0.4")
    panel(lambda s, px: quorvel.fast_draw_gradients_vcv(s, 8, 8, w - 8, h - 8, rgb(14, 18, 60),
                                                        rgb(240, 130, 70), 1.0, px((90, 40, 120)), 0.15,
                                                        rgb(40, 10, 60), rgb(255, 200, 90), 0.35),
          "_vcv: the demo's sky\n1.0, 0.15, 0.35")
    panel(lambda s, px: quorvel.fast_draw_gradients_vcvvc(s, 8, 8, w - 8, h - 8, rgb(0, 60, 40),
                                                          rgb(200, 255, 120), 0.9, px((0, 0, 0)), 0.2,
                                                          rgb(255, 0, 128), rgb(0, 0, 0), 0.3,
                                                          rgb(0, 0, 0), rgb(0, 160, 255), 0.3,
                                                          px((255, 255, 255)), 0.1),
          "_vcvvc: five layers\n0.9, 0.2, 0.3, 0.3, 0.1")
    return plate


def rectangles(screen):
    """fast_draw_rectangle_color on the display: one colour per corner, blended across the
    rectangle, filled or as a frame, opaque or translucent. Four equal corners are one pixel
    value of the display; otherwise the corners are colour values."""
    plate = Plate("Four-corner rectangles: fast_draw_rectangle_color (shown 3x)")
    w, h, zoom = 48, 40, 3
    tl, tr, br, bl = rgb(255, 210, 60), rgb(230, 40, 60), rgb(40, 60, 230), rgb(40, 220, 200)
    top, bottom = rgb(255, 210, 60), rgb(30, 80, 220)
    one = screen.map_rgb((255, 150, 40))
    cases = (
        ((one, one, one, one, 1.0, 0), "one colour", "opaque"),
        ((one, one, one, one, 0.5, 0), "one colour", "alpha 0.5"),
        ((top, top, bottom, bottom, 1.0, 0), "vertical gradient", "tl = tr, bl = br"),
        ((tl, tr, br, bl, 1.0, 0), "four corners", "opaque"),
        ((tl, tr, br, bl, 0.5, 0), "four corners", "alpha 0.5"),
        ((tl, tr, br, bl, 1.0, 1), "four corners, outline", "opaque"),
        ((tl, tr, br, bl, 0.5, 1), "four corners, outline", "alpha 0.5"),
    )
    for (c_tl, c_tr, c_br, c_bl, alpha, outline), label, detail in cases:
        ground = backdrop(w, h)
        image = on_display(screen, ground, lambda: quorvel.fast_draw_rectangle_color(
            5, 5, w - 5, h - 5, c_tl, c_tr, c_br, c_bl, alpha, outline))
        plate.add(image, f"{label}\n{detail}", zoom)
    return plate


def sprite_of(image, name):
    """A sprite of one frame that keeps the image's per-pixel alpha."""
    sprite = quorvel.ZelSprite()
    sprite.name = name
    sprite.subimages = [image.convert_alpha()]
    sprite.w, sprite.h = image.get_size()
    return sprite


def tint(screen):
    """draw_sprite_ext with a colour and an alpha: the transformed frame is made once by the
    sprite scale cache (the colour multiplies the channels, the alpha fades the pixels)."""
    plate = Plate("Tint and fade through the sprite scale cache: draw_sprite_ext (shown 2x)")
    sprite = sprite_of(art.saucer(48, 30, body=(235, 235, 235)), "spr_saucer")
    w, h, zoom = 56, 38, 2
    zelapi.room = None  # no view: room coordinates are display pixels
    cases = [(0xFFFFFF, 1.0, "as drawn", "colour white, alpha 1")]
    cases += [(rgb(*c), 1.0, name, f"colour {c}") for name, c in
              (("red", (255, 80, 80)), ("green", (90, 230, 110)), ("blue", (80, 140, 255)))]
    cases += [(0xFFFFFF, a, f"alpha {a}", "faded") for a in (0.75, 0.5, 0.25)]
    cases += [(rgb(255, 180, 60), 0.5, "orange, alpha 0.5", "tinted and faded")]
    for colour, alpha, label, detail in cases:
        image = on_display(screen, checker(w, h), lambda: quorvel.draw_sprite_ext(
            sprite, 0, 4, 4, 1.0, 1.0, 0, colour, alpha))
        plate.add(image, f"{label}\n{detail}", zoom)
    return plate


def additive(screen):
    """A particle type drawn additively over a picture (light adds, saturating at white)
    beside the same particles drawn with the ordinary blit."""
    plate = Plate("Additive blit: a particle burst drawn by particles_step_and_render")
    w, h = 200, 150
    picture = pygame.Surface((w, h), 0, 32)
    quorvel.fast_draw_gradients_vcv(picture, 0, 0, w, h, rgb(14, 18, 60), rgb(240, 130, 70), 1.0,
                                    picture.map_rgb((90, 40, 120)), 0.15,
                                    rgb(40, 10, 60), rgb(255, 200, 90), 0.35)
    picture.blit(art.mountains(w, 70, (50, 46, 96), seed=3), (0, h - 70))
    plate.add(picture, "the picture\nsky and ridge")

    spark = art.spark(12).convert(screen)

    def burst(blend):
        t = quorvel.part_type_create()
        quorvel.part_type_shape(t, spark)
        quorvel.part_type_blend(t, blend)
        quorvel.part_type_life(t, 40, 60)
        quorvel.part_type_speed(t, 0.5, 3.0, 0, 0)
        quorvel.part_type_direction(t, 0, 360, 0, 0)
        quorvel.part_type_alpha3(t, 1.0, 0.9, 0.3)
        quorvel.part_type_color3(t, rgb(255, 255, 230), rgb(255, 200, 70), rgb(230, 80, 20))
        quorvel.part_type_size(t, 0.8, 1.6, 0, 0)
        quorvel.random_seed(13)
        particles = []
        quorvel.particles_burst(t, w / 2, h / 2 - 10, 160, particles)

        def draw():
            for _ in range(14):  # the burst spreads; only the last frame is kept
                screen.blit(picture, (0, 0))
                quorvel.particles_step_and_render(particles, 0, 0)
        return on_display(screen, picture, draw)

    plate.add(burst(1), "blend 1: additive\nbytes added, capped at 255")
    plate.add(burst(0), "blend 0: ordinary blit\nthe same burst")
    return plate


def marked(w=30, h=22):
    """A small picture that is different in every direction: a letter and a corner mark."""
    s = pygame.Surface((w, h), pygame.SRCALPHA, 32)
    s.fill((0, 0, 0, 0))
    quorvel.fast_draw_gradient_v(s, 0, 0, w, h, rgb(60, 120, 230), rgb(20, 30, 90), 255)
    s.fill((255, 70, 70, 255), (0, 0, 6, 6))
    pygame.draw.polygon(s, (255, 230, 90, 255), [(12, 4), (24, 4), (24, 7), (15, 7), (15, 10),
                                                (22, 10), (22, 13), (15, 13), (15, 18), (12, 18)])
    for x in range(w):  # a bottom edge fading out, so that flipped alpha shows too
        s.set_at((x, h - 1), (255, 255, 255, 255 * x // (w - 1)))
    return s


def flips(screen):
    plate = Plate("Flips: flip_v, flip_h and flip_vh make a new surface (shown 4x)")
    source = marked()
    zoom = 4
    plate.add(over_checker(source), "source\n30 x 22", zoom)
    for fn, detail in ((quorvel.flip_v, "top to bottom"), (quorvel.flip_h, "left to right"),
                       (quorvel.flip_vh, "half turn")):
        plate.add(over_checker(fn(source)), f"{fn.__name__}\n{detail}", zoom)
    return plate


def over_checker(image, pad=4):
    w, h = image.get_size()
    ground = checker(w + 2 * pad, h + 2 * pad, cell=4)
    ground.blit(image, (pad, pad))
    return ground


def scalecache(screen):
    """scale and rotoscale, and the frames sprite_scalecache_add builds and keeps for
    draw_sprite_ext: mirrored by a negative size, zoomed, turned."""
    plate = Plate("Scaling, rotation and the sprite scale cache (shown 2x)")
    ship = art.ship()
    sprite = sprite_of(ship, "spr_ship")
    W, H = sprite.w, sprite.h
    zoom = 2
    white = quorvel_testhooks.state()["COLOR_WHITE"]
    plate.add(over_checker(ship), f"source\n{W} x {H}", zoom)
    plate.add(over_checker(quorvel.scale(ship, 1.5, 0.75)), "scale 1.5 x 0.75\nsmoothed", zoom)
    plate.add(over_checker(quorvel.rotoscale(ship, 1.25, 1.25, 30)), "rotoscale\n1.25, 30 degrees", zoom)
    cases = (
        (-W, H, 0, "mirrored", "w = -W"),
        (2 * W, H, 0, "zoomed", "w = 2W"),
        (3 * W // 2, 3 * H // 2, 30, "zoomed, turned", "1.5 W x 1.5 H, 30 degrees"),
        (W, H, 90, "turned", "90 degrees"),
        (-W, H, 45, "mirrored, turned", "w = -W, 45 degrees"),
    )
    for w, h, clockwise, label, detail in cases:
        key = (0, w, h, clockwise)
        image = quorvel.sprite_scalecache_add(sprite, key, 0, w, h, clockwise, None, white, 255, 0)
        assert sprite.scalecache[key] is image
        plate.add(over_checker(image), f"{label}\n{detail}", zoom)
    return plate


PICTURES = {
    "gradients": gradients,
    "rectangles": rectangles,
    "tint": tint,
    "additive": additive,
    "flips": flips,
    "scalecache": scalecache,
}


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", default=os.path.join(ROOT, "docs", "images"))
    parser.add_argument("--only", default="", help="comma-separated picture names")
    args = parser.parse_args(argv)
    wanted = [n for n in args.only.split(",") if n] or list(PICTURES)
    unknown = set(wanted) - set(PICTURES)
    if unknown:
        parser.error(f"unknown picture(s) {', '.join(sorted(unknown))}; have {', '.join(PICTURES)}")
    pygame.display.init()
    pygame.font.init()
    screen = pygame.display.set_mode((320, 240), 0, 32)
    zelapi.boot(screen)
    fonts = (pygame.font.Font(None, 22), pygame.font.Font(None, 17))
    os.makedirs(args.out_dir, exist_ok=True)
    for name in wanted:
        path = os.path.join(args.out_dir, name + ".png")
        pygame.image.save(PICTURES[name](screen).render(fonts), path)
        print(f"wrote {os.path.relpath(path)} ({os.path.getsize(path) // 1024} KB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
