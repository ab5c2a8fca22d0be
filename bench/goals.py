"""The least speed ratio (anchor time / quorvel time) asked of each comparison that has a goal,
keyed by (comparison, anchor). `make bench` marks the rows that fall short of theirs, and the
benchmark figure and table draw them."""

GOALS = {
    ("v[k] read", "list"): 1 / 1.5,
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
    ("demo frame", "demo frame, host backgrounds"): 1.6,
    ("Room_DrawBackgrounds demo level", "host Room_DrawBackgrounds"): 3.0,
    ("Room_Draw frame 2 views 100 instances", "pure-Python frame"): 2.5,
    ("Room_Draw frame 2 views 1000 instances", "pure-Python frame"): 4.0,
    ("Room_Draw frame 2 views 10000 instances", "pure-Python frame"): 5.0,
    ("Room_Draw frame 2 views 1000 instances", "fills + Surface.blits of the same images"): 1.0,
    ("Room_Draw frame 2 views 10000 instances", "fills + Surface.blits of the same images"): 0.8,
    ("alpha blit 640x480", "pygame per-pixel-alpha blit"): 2.0,
    ("Room_Draw frame 2 views 1000 instances, frame stats on", "frame stats off"): 0.98,
    ("scale x2 smoothed 64x64", "pygame rotozoom at angle 0"): 2.0,
    ("scale x2 smoothed 640x480", "pygame rotozoom at angle 0"): 2.0,
    ("flip_h 1920x1080", "memory copy of the same bytes"): 0.6,
    ("Room_Draw sprites 2 views 1000 instances", "fills + Surface.blits of the same images"): 1.5,
    ("Room_Draw sprites 2 views 10000 instances", "fills + Surface.blits of the same images"): 1.5,
    ("Room_Draw sprites 2 views 1000 instances", "fills + fblits of the same images"): 1.0,
    ("Room_Draw sprites 2 views 10000 instances", "fills + fblits of the same images"): 1.0,
    ("Room_Draw sprites 2 views 1000 instances, one in ten with draw code",
     "fills + Surface.blits of the same images"): 1.0,
    ("culled instance", "budget of 25 ns"): 1.0,
    ("Room_Draw sprites 2 views 100000 instances, per instance", "per instance at 10000"): 1 / 1.25,
    # No slower than before (within the noise of a few-nanosecond read).
    ("self.x read", "plain class instance"): 0.9,
    ("self.hspeed read", "plain class instance"): 0.9,
}


# Where the anchor is pygame's own blitter and pygame-ce's is vectorised (pygame 2 blends
# per-pixel alpha one pixel at a time), beside pygame-ce the goal is to keep up with it.
PYGAME_CE_GOALS = {
    ("alpha blit 640x480", "pygame per-pixel-alpha blit"): 1.0,
    ("draw_sprite_ext cache hit", "Surface.blits of the same images"): 1.2,
    # The sprite room is asked to be 1.5 times pygame 2's blits; beside pygame-ce, whose
    # blitter is vectorised, its goal is its fblits floor.
    ("Room_Draw sprites 2 views 1000 instances", "fills + Surface.blits of the same images"): None,
    ("Room_Draw sprites 2 views 10000 instances", "fills + Surface.blits of the same images"): None,
}


def distribution():
    """The pygame distribution running: "pygame-ce" or "pygame"."""
    import pygame

    return "pygame-ce" if getattr(pygame, "IS_CE", False) else "pygame"


def goal_of(name, anchor, pygame_distribution="pygame"):
    if pygame_distribution == "pygame-ce" and (name, anchor) in PYGAME_CE_GOALS:
        return PYGAME_CE_GOALS[(name, anchor)]
    return GOALS.get((name, anchor))
