// The doc strings of the module's functions: written by tools/gen_docs.py from
// docs/functions.toml, which is the place to edit them (`make test` checks that
// they agree). Each starts with the signature that help() and inspect.signature read.
#pragma once

// clang-format off
namespace qv::doc {

// CPython splits each of these texts at the "--" line and the blank line after it: what stands
// before becomes the signature, what follows becomes __doc__. If that marker is changed, the
// signature is lost to inspect and stays in the doc text. The closing slash makes the arguments
// positional only. The method table keeps pointers to these arrays, so they need static storage.
// The bounds here are half open: x1 = 2, x2 = 5, y1 = 0, y2 = 2 draws columns 2 to 4 on rows 0 and
// 1, six pixels; an alpha of 256 has the low byte 0.
inline constexpr char fill_translucent[] =
    "fill_translucent(surface, x1, y1, x2, y2, color, alpha, /)\n"
    "--\n"
    "\n"
    "Draw a rectangle, possibly with alpha blending.\n"
    "\n"
    "Colour arguments: color: pixel value of surface.\n"
    "Alpha arguments: alpha: byte alpha.\n"
    "\n"
    "Fills the columns x1 <= x < x2 and rows y1 <= y < y2 of the surface (x2 and y2 are not\n"
    "drawn; reversed corners draw nothing), clipped to it on all four sides. color is a 32-bit\n"
    "signed int, as surface.map_rgb(...) gives it. All blending truncates; the pixels drawn have\n"
    "alpha 0 on a surface with per-pixel alpha.\n"
    "\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the\n"
    "background, 0 leaves it (darkened a step). Not an opacity.";
// With y1 = 0 and y2 = 4 the positions are 1.0, 0.75, 0.5 and 0.25, so the rows mix in 255, 191,
// 127 and 63 parts in 256 of col_t. The last row therefore still holds some of col_t and pure
// col_b is not reached. Clipping keeps the positions: from y1 = -2 to y2 = 2, the first visible
// row, 0, starts at 0.5.
inline constexpr char fast_draw_gradient_v[] =
    "fast_draw_gradient_v(surface, x1, y1, x2, y2, col_t, col_b, alpha, /)\n"
    "--\n"
    "\n"
    "Draw a vertical gradient, with alpha blending.\n"
    "\n"
    "Colour arguments: col_t, col_b: colour values.\n"
    "Alpha arguments: alpha: byte alpha.\n"
    "\n"
    "Columns x1 <= x < x2, rows y1 <= y < y2, clipped to the surface. The gradient runs from\n"
    "col_t on row y1 toward col_b: its position starts at 1.0 and falls by 1 / (y2 - y1) per row,\n"
    "and a row mixes in trunc(255 * position) / 256 of col_t; clipping does not move it. Colours\n"
    "keep their low 32 bits.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the\n"
    "background, 0 leaves it (darkened a step). Not an opacity.";
// The two colour forms meet in one call: on the usual display red is 0x0000FF for col_t1 and
// col_b1 but 0xFF0000 for col_2, and mixing them up swaps red and blue. By the usual rule for
// layers, opacities 0.5 and 0.5 weigh the fill 0.5, the gradient 0.25 and the surface 0.25, or
// 128, 64 and 64 on the 256 scale.
inline constexpr char fast_draw_gradients_vc[] =
    "fast_draw_gradients_vc(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_2, alpha2, /)\n"
    "--\n"
    "\n"
    "Draw a vertical translucent gradient, then fill translucently.\n"
    "\n"
    "Colour arguments: col_t1, col_b1: colour values; col_2: pixel value.\n"
    "Alpha arguments: opacities, clamped to 0..1 (NaN is 0).\n"
    "\n"
    "Columns x1 <= x < x2, rows y1 <= y < y2, clipped to the surface. Two layers: the gradient\n"
    "from col_t1 to col_b1 (running as fast_draw_gradient_v's) at alpha1, and over it the fill of\n"
    "col_2 at alpha2. Their weights are folded once per call on the 256 scale and truncated.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// The upper layer takes its share first and the lower one gets a part of what is left. With alpha1
// = 0.8 and alpha2 = 0.25 the second gradient weighs 0.25, the first 0.8 * 0.75 = 0.6 and the
// surface 0.15; with alpha2 = 1.0 the first gradient does not show.
inline constexpr char fast_draw_gradients_vv[] =
    "fast_draw_gradients_vv(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_t2, col_b2, alpha2, /)\n"
    "--\n"
    "\n"
    "Draw two vertical translucent gradients.\n"
    "\n"
    "Colour arguments: all colour values.\n"
    "Alpha arguments: opacities, clamped.\n"
    "\n"
    "Two gradient layers over columns x1 <= x < x2 and rows y1 <= y < y2, clipped to the surface,\n"
    "each running as fast_draw_gradient_v's: the second (col_t2 to col_b2, alpha2) lies over the\n"
    "first. Their weights are folded once per call on the 256 scale and truncated.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// The 255 scale is what sets this one apart from its siblings: a surface channel of 200 under
// three clear layers becomes trunc(200 * 255 / 256) = 199, so repeated calls with opacity 0 keep
// darkening the picture. A caller that wants no change has to skip the call.
inline constexpr char fast_draw_gradients_vcv[] =
    "fast_draw_gradients_vcv(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_2, alpha2, col_t3, col_b3, alpha3, /)\n"
    "--\n"
    "\n"
    "Draw a vertical gradient, a constant, and another vgrad, each alphablent.\n"
    "\n"
    "Colour arguments: col_2: pixel value; the others colour values.\n"
    "Alpha arguments: opacities, clamped.\n"
    "\n"
    "Three layers in the order named, each over the ones before it: a gradient, the fill of\n"
    "col_2, a second gradient on top, over x1 <= x < x2 and y1 <= y < y2 clipped to the surface.\n"
    "The weights are folded on the 255 scale, so with every opacity 0 the surface still darkens\n"
    "by 1/256.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// All eighteen arguments are positional, so their order is the only thing that tells the layers
// apart; only col_2 and col_5 are in the surface's own format. With every opacity at 0.5 the
// weights from the top down are 1/2, 1/4, 1/8, 1/16 and 1/32, which leaves 1/32 for the surface, 8
// parts in 256.
inline constexpr char fast_draw_gradients_vcvvc[] =
    "fast_draw_gradients_vcvvc(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_2, alpha2, col_t3, col_b3, alpha3, col_t4, col_b4, alpha4, col_5, alpha5, /)\n"
    "--\n"
    "\n"
    "More complex gradients.\n"
    "\n"
    "Colour arguments: col_2, col_5: pixel values; the others colour values.\n"
    "Alpha arguments: opacities, clamped.\n"
    "\n"
    "Five layers in the order named, each over the ones before it (col_5's fill on top), over\n"
    "columns x1 <= x < x2 and rows y1 <= y < y2 clipped to the surface; the three gradients run\n"
    "as fast_draw_gradient_v's. The weights are folded once per call on the 256 scale and\n"
    "truncated.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// The corners go clockwise from the top left, and their equality decides how they are read: four
// times 0xFF0000 is red on the usual display, while the same number beside a different corner is a
// colour value and means blue. Clipping at the top or bottom leaves the vertical blend in place,
// but clipping at a side squeezes the horizontal one into the visible columns. An outline from (0,
// 0) to (4, 3) sets 10 pixels, and an alpha of 0.5 becomes byte 127.
inline constexpr char fast_draw_rectangle_color[] =
    "fast_draw_rectangle_color(x1, y1, x2, y2, col_tl, col_tr, col_br, col_bl, alpha, outline, /)\n"
    "--\n"
    "\n"
    "C core for draw_rectangle_color.\n"
    "\n"
    "Colour arguments: four equal corners: one pixel value of the display; otherwise four colour\n"
    "values.\n"
    "Alpha arguments: alpha: opacity 0.0 to 1.0, used as the byte alpha trunc(255 * alpha); 1.0\n"
    "sets the pixels.\n"
    "\n"
    "On the display, in its pixels: columns x1 <= x < x2, rows y1 <= y < y2 (reversed corners are\n"
    "swapped first), clipped. The corners blend bilinearly, rows over the full height from y1,\n"
    "columns over the visible width from x1. A true outline draws a one-pixel frame on the\n"
    "rectangle's own edges, each pixel once; four equal corners always fill.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the\n"
    "background, 0 leaves it (darkened a step). Not an opacity.\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// A size of w = -32, h = 16 gives a mirrored image of 32 x 16. The key is the caller's own and is
// not derived from the other arguments, so it must tell apart every frame, size, angle, colour and
// alpha in use; storing under a key already there replaces that image. A clockwise of 90 turns the
// image a quarter to the left.
inline constexpr char sprite_scalecache_add[] =
    "sprite_scalecache_add(spr, key, subimg, w, h, clockwise, coloro, colori, alpha, flatten, /)\n"
    "--\n"
    "\n"
    "Build a transformed subimage of a sprite and store it in the sprite's scalecache.\n"
    "\n"
    "Colour arguments: colori: pixel value of the display, multiplying the colour channels\n"
    "(COLOR_WHITE leaves them); coloro is accepted and not read.\n"
    "Alpha arguments: alpha: byte alpha, 255 opaque.\n"
    "\n"
    "Frame subimg of spr, mirrored for a negative w or h, sized |w| x |h|, turned by clockwise\n"
    "degrees counter-clockwise on the screen (whatever the name), its colours multiplied by\n"
    "colori and faded to alpha (with flatten: a per-pixel-alpha image faded by its alpha mod).\n"
    "Stored in spr.scalecache[key] and returned; the sprite's own frames never change.\n"
    "\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the\n"
    "background, 0 leaves it (darkened a step). Not an opacity.";
// For a sprite of 4 frames subimg 5 draws frame 1. An alpha of 0.5 rounds to byte 128 here, where
// the functions that truncate get 127. Sizes truncate: a 32 pixel wide frame at xscale 0.03 comes
// to 0.96, so 0, and nothing is drawn. An origin at 2.5 lands on 2 and one at 3.5 on 4.
inline constexpr char draw_sprite_ext[] =
    "draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha, /)\n"
    "--\n"
    "\n"
    "Draw a sprite.\n"
    "\n"
    "Colour arguments: colour: colour value (a number's low 24 bits) or an (r, g, b) sequence; it\n"
    "multiplies the frame's colours.\n"
    "Alpha arguments: alpha: opacity, rounded to a byte (int(alpha * 255 + 0.5), clamped to\n"
    "0..255).\n"
    "\n"
    "Draws frame subimg % len(sprite.subimages) with its origin at the room point (x, y), through\n"
    "the current view of zelapi.room (whose scale scales the sprite too), as the host's\n"
    "zelapi.draw_sprite_ext does. The size is int(frame_width * xscale) by int(frame_height *\n"
    "yscale) (a zero side draws nothing); the angle is int(angle) degrees, counter-clockwise on\n"
    "the screen; the origin lands on the point rounded half to even.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// Colour and opacity come from zelapi.py_draw_props and not from the arguments, so they must be
// set before the call. With view_xview 100, scale 0.5 and view_xport 10, x = 101 gives round(0.5)
// + 10 = 11. An opacity of 1.5 is not 1.0 and so blends: trunc(382.5) = 382, whose low byte is
// 126.
inline constexpr char draw_rectangle[] =
    "draw_rectangle(x1, y1, x2, y2, outline=0.0, /)\n"
    "--\n"
    "\n"
    "Draw a rectangle.\n"
    "\n"
    "Colour arguments: zelapi.py_draw_props.color: at opacity 1.0 whatever pygame's fill and\n"
    "draw.rect take; otherwise turned into a pixel value of the display by zelapi.__color_to_int.\n"
    "Alpha arguments: zelapi.py_draw_props.alpha: opacity; 1.0 lets pygame draw, anything else\n"
    "blends with the byte alpha trunc(255 * alpha) (low byte; negative as 0).\n"
    "\n"
    "For draw code: room coordinates, through the current view of zelapi.room (x' = round((x -\n"
    "view_xview) * scale) + view_xport, halves away from zero). An outline of 0.5 or more draws a\n"
    "one-pixel outline instead of filling.\n"
    "\n"
    "A pixel value is a pixel in the surface's own format, as surface.map_rgb((r, g, b)) gives it\n"
    "(0xFF0000 is red on the usual display).\n"
    "A byte alpha is an int 0 to 255 of which only the low byte counts; 255 covers the\n"
    "background, 0 leaves it (darkened a step). Not an opacity.\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// Subtracting makes white the neutral colour: a channel of 255 takes nothing away. A colour
// channel of 64 takes 191, so a shape byte of 200 becomes 9 and one of 100 stops at 0. The result
// can only get darker than the shape, so a shape meant for tinting should be bright.
inline constexpr char part_type_color3[] =
    "part_type_color3(handle, start, half, end, /)\n"
    "--\n"
    "\n"
    "Lowlevel color3 implementation.  Expects ints.\n"
    "\n"
    "Colour arguments: colour values (a new type starts with COLOR_WHITE, which is white as a\n"
    "colour value too on the usual display); the colour is subtracted: each channel of the shape\n"
    "loses 255 - that channel, saturating.\n"
    "\n"
    "A particle's colour runs from start through half to end over its life.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).";
// One colour serves for start, half and end, where part_type_color3 gives three, and the size is
// the argument instead of a draw from the type's range. A color of 0xFFFFFF subtracts nothing and
// shows the shape's own colours.
inline constexpr char CParticle_new_size_color[] =
    "CParticle_new_size_color(handle, x, y, size, color, /)\n"
    "--\n"
    "\n"
    "Create a new particle of a given size and color.\n"
    "\n"
    "Colour arguments: color: colour value, for the particle's whole life, subtracted as\n"
    "part_type_color3's.\n"
    "\n"
    "A particle of the type at (x, y), of the given size, drawn centred on its position.\n"
    "\n"
    "A colour value is the scripts' colour 0xBBGGRR, red in the low byte (0x0000FF is red).";
// The cap differs from the byte alphas of the drawing functions, which keep the low byte: an
// opacity of 2.0 gives 510 and becomes 255 here. An opacity of 0.5 becomes byte 127.
inline constexpr char part_type_alpha2[] =
    "part_type_alpha2(handle, start, end, /)\n"
    "--\n"
    "\n"
    "Set start and end alphas, linear interpolation.\n"
    "\n"
    "Alpha arguments: opacities, as the byte trunc(255 * alpha) capped at 255.\n"
    "\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
inline constexpr char part_type_alpha3[] =
    "part_type_alpha3(handle, start, half, end, /)\n"
    "--\n"
    "\n"
    "Set start/half/end alphas.\n"
    "\n"
    "Alpha arguments: opacities, as the byte trunc(255 * alpha) capped at 255.\n"
    "\n"
    "An opacity is a float 0.0 (clear) to 1.0 (opaque). Not a byte alpha.";
// The signature takes *args because the function ignores its arguments, so a script can pass it
// values to look at in the debugger.
inline constexpr char breakable[] =
    "breakable(*args)\n"
    "--\n"
    "\n"
    "A hook for GDB.\n"
    "\n"
    "Prints \"breakable\": a place for a debugger to stop. Takes any arguments.";
// Since SDL's result is not passed on, a caller cannot learn from the None returned whether video
// is available.
inline constexpr char init_subsystems[] =
    "init_subsystems(*args)\n"
    "--\n"
    "\n"
    "Initialize the subsystem variables.\n"
    "\n"
    "Initialises SDL's video subsystem; returns None whatever SDL reports.";
// White depends on the pixel format, for example 0xFFFFFF with three 8-bit channels and 0xFFFF
// with 16-bit pixels, so the value kept from an old display mode can be wrong in a new one. New
// particle types take their colours from COLOR_WHITE, so the display belongs before them.
inline constexpr char set_SDL_screen[] =
    "set_SDL_screen(screen, /)\n"
    "--\n"
    "\n"
    "Store the SDL screen in a C variable.\n"
    "\n"
    "Keeps the display Surface and derives COLOR_WHITE, white as a pixel value of the display.\n"
    "Call it again after every change of display mode.";
// Because this call looks up the host's names too, the runtime must have defined them by then. The
// dict is the live registry of instances, keyed by id.
inline constexpr char RegisterInstancesDict[] =
    "RegisterInstancesDict(instances, base_type, zero_type, particlesystem_type, /)\n"
    "--\n"
    "\n"
    "Store data for InstanceList.\n"
    "\n"
    "instances: the dict from instance id to instance; base_type: the instances' base type;\n"
    "zero_type: the type of the placeholder instance 0; particlesystem_type: the particle system\n"
    "type. Also binds every host name quorvel calls (quorvel_testhooks.bindings(), in the build\n"
    "tree, shows them).";
// The sprite has its own copy, so drawing on the source surface later does not show in it. The
// conversion is to the display's format, so a display must have been set.
inline constexpr char ZelSprite_from_surface[] =
    "ZelSprite_from_surface(surface, name=None, /)\n"
    "--\n"
    "\n"
    "Create a new ZelSprite from a Pygame surface.\n"
    "\n"
    "A sprite of one frame: the surface copied and converted for drawing on the display, keeping\n"
    "its colour key, and its per-pixel alpha where it has one (as surface.convert_alpha() keeps\n"
    "it). Its size is the surface's, its origin (0, 0).";
// An error in a view reaches the caller only after the frame's drawing, so the surface may already
// hold part of the picture when the exception arrives. Views are drawn in ascending number, so
// where two overlap on the surface the higher one covers the lower.
inline constexpr char Room_Draw[] =
    "Room_Draw(room, surface, /)\n"
    "--\n"
    "\n"
    "Draw the current room.\n"
    "\n"
    "One frame of the room: each visible view 0 to 7 in turn (backgrounds, then the drawing list\n"
    "in order), or without views the backgrounds, tiles and each object's Draw(). An error in a\n"
    "view is raised when the frame ends.";
// Truncation goes toward zero on both sides of the origin: at scale 0.5 and x = 15 a background at
// 20 lands on int(2.5) = 2 and one at 10 on int(-2.5) = -2. A width of 33 becomes 16.
inline constexpr char Room_DrawBackgrounds[] =
    "Room_DrawBackgrounds(room, surface, x, y, /)\n"
    "--\n"
    "\n"
    "Draw the room's colour, backgrounds and (with views on) tiles as seen from room point (x, y) at the view scale.\n"
    "\n"
    "room.bgcolor is a colour value (red in the low byte). Positions are int((p - x) * scale) at\n"
    "the scale zel6.view_xscale, zel6.view_yscale; sizes are truncated the same way.";
// Turning it off drops what was recorded, so read frame_stats() first.
inline constexpr char set_frame_stats[] =
    "set_frame_stats(on, /)\n"
    "--\n"
    "\n"
    "Record where the time of each frame of Room_Draw goes (on), or stop and forget it.";
// None means that recording is off, so a caller must test for it before indexing. All times are in
// seconds, and the slowest entry can be None as well.
inline constexpr char frame_stats[] =
    "frame_stats()\n"
    "--\n"
    "\n"
    "The last frame's statistics while they are recorded, else None.\n"
    "\n"
    "{\"frame\": seconds, \"views\": [{\"view\", \"backgrounds\", \"instances\", \"particles\"}, ...],\n"
    "\"sprites\": [(sprite, drawings, seconds), ...], \"draw_code\": [(code, runs, seconds), ...],\n"
    "\"slowest\": (instance, seconds) or None}, the lists costliest first.";
// The returned setting lets a caller switch checks on for a stretch of code and put back what was
// there before. In checked mode a colour of 0x1000000 or an opacity of 1.5 is a ValueError and a
// string as a colour is a TypeError.
inline constexpr char set_checks[] =
    "set_checks(on, /)\n"
    "--\n"
    "\n"
    "Checked mode (on) or not: every colour and alpha argument outside its form or unit raises.\n"
    "\n"
    "Off by default, and on at import when QUORVEL_CHECKS is set (and not \"0\"). In checked mode a\n"
    "colour value must be an int 0 to 0xFFFFFF, a pixel value an int within its surface's\n"
    "channels, a byte alpha an int 0 to 255 and an opacity a number 0.0 to 1.0: TypeError for a\n"
    "value of another kind, ValueError for one outside the unit, naming the function, the\n"
    "argument, the value and the unit. Returns the previous setting.";
// Row y goes to row height - 1 - y, so in a surface of 3 rows row 0 becomes row 2 and row 1 stays.
// Rows move whole, so the pixel size does not matter as it does in flip_h.
inline constexpr char flip_v[] =
    "flip_v(surface, /)\n"
    "--\n"
    "\n"
    "Flip a surface.\n"
    "\n"
    "A new surface, upside down (rows reversed); any pixel size. The source is left as it is.";
// Column x goes to width - 1 - x. Pixels change places within a row, which ties the work to one
// pixel size, here 4 bytes.
inline constexpr char flip_h[] =
    "flip_h(surface, /)\n"
    "--\n"
    "\n"
    "Flip a surface.\n"
    "\n"
    "A new surface, mirrored left to right; 4-byte pixels only. The source is left as it is.";
// The pixel at (x, y) goes to (width - 1 - x, height - 1 - y), the same as flip_v followed by
// flip_h, with flip_h's limit on the pixel size.
inline constexpr char flip_vh[] =
    "flip_vh(surface, /)\n"
    "--\n"
    "\n"
    "Flip a surface.\n"
    "\n"
    "A new surface, turned half round (both flips); 4-byte pixels only. The source is left as it\n"
    "is.";
// The limit applies to the result and not to the factors: a 100 x 100 surface may grow 81 times,
// to 8100 x 8100, but not 82 times, to 8200 x 8200. Smoothing mixes neighbouring pixels, so
// colours can appear that the source does not have.
inline constexpr char scale[] =
    "scale(surface, xscale, yscale, /)\n"
    "--\n"
    "\n"
    "Scale a Pygame surface.\n"
    "\n"
    "A new surface stretched with smoothing by the factors (a negative one mirrors), with the\n"
    "colour key carried over. Factors must be finite and give at most 8192 x 8192 pixels.";
// Truncation toward zero makes 45.9 into 45 and both 0.9 and -0.9 into 0, so small turns are lost.
// An angle of 370 is passed on as 370.
inline constexpr char rotoscale[] =
    "rotoscale(surface, xscale, yscale, angle, /)\n"
    "--\n"
    "\n"
    "Rotate and scale a Pygame surface; return a new Pygame surface.\n"
    "\n"
    "angle: degrees, counter-clockwise on the screen, truncated toward zero to whole degrees and\n"
    "never taken modulo 360. No smoothing and no colour key on the result.";
// The handle returned is the first argument of the other part_type functions. A new type has no
// shape, so it needs part_type_shape or part_type_sprite before its particles have an image.
inline constexpr char part_type_create[] =
    "part_type_create(*args)\n"
    "--\n"
    "\n"
    "C implementation of part_type_create.\n"
    "\n"
    "A new particle type handle: a life of 30 frames, size and scales 1.0, opacity 1.0, speed,\n"
    "direction and orientation 0, blend 0, no shape, its colours COLOR_WHITE.";
// With min 1 and max 2 a draw of 0.5 gives size 1.5; with incr 0.1 and wiggle 0.05 each step then
// adds between 0.05 and 0.15. A wiggle larger than incr lets a particle shrink on some steps.
// Equal min and max give each particle the same size at birth.
inline constexpr char part_type_size[] =
    "part_type_size(handle, min, max, incr, wiggle, /)\n"
    "--\n"
    "\n"
    "Set min/max/incr/wiggle for particle size.\n"
    "\n"
    "A particle's size is drawn from [min, max) at birth; each step adds incr and a random amount\n"
    "in [-wiggle, wiggle). The size scales the shape.";
// Only min and max affect the movement: with 2 and 4 a particle keeps one speed of at least 2 and
// below 4 for its whole life, whatever incr and wiggle say.
inline constexpr char part_type_speed[] =
    "part_type_speed(handle, min, max, incr, wiggle, /)\n"
    "--\n"
    "\n"
    "Set min/max/incr/wiggle por particle speed.\n"
    "\n"
    "Pixels per step, drawn from [min, max) at birth; incr and wiggle are recorded, and the speed\n"
    "does not change after birth.";
// The step is (-sin d, cos d) times the speed in screen coordinates, so direction 90 at speed 2
// lowers x by 2 and leaves y. This differs from the image angles, which count counter-clockwise.
inline constexpr char part_type_direction[] =
    "part_type_direction(handle, min, max, incr, wiggle, /)\n"
    "--\n"
    "\n"
    "Set the direction min/max/incr/wiggle.\n"
    "\n"
    "Degrees, drawn from [min, max) at birth: 0 moves down the screen (growing y), 90 to the left\n"
    "(falling x), 180 up and 270 to the right. incr and wiggle are recorded, and the direction\n"
    "does not change after birth.";
// The clamp stops a turn at the range's end and does not wrap it: with min 0, max 360, incr 5 and
// no wiggle, an image born at 0 reaches 360 after 72 steps and stays there. With min and max both
// 0 it never turns, whatever incr is.
inline constexpr char part_type_orientation[] =
    "part_type_orientation(handle, min, max, incr, wiggle, relative, /)\n"
    "--\n"
    "\n"
    "Set the orientation min/max/incr/wiggle/relativity for this particle type.\n"
    "\n"
    "The image's angle in degrees, counter-clockwise on the screen, drawn from [min, max) at\n"
    "birth, then incr and a random amount in [-wiggle, wiggle) added each step and clamped to\n"
    "[min, max]. Drawn in whole degrees (steps of 16 when the image is also resized). relative is\n"
    "truncated to an int and recorded.";
// With min below max the upper end is not reached for whole numbers: 10 and 20 give 10 to 19,
// since u = 0.99 yields trunc(19.9) = 19. Equal values give exactly that life.
inline constexpr char part_type_life[] =
    "part_type_life(handle, min, max, /)\n"
    "--\n"
    "\n"
    "Set the particle minimum and maximum lifespan in frames.\n"
    "\n"
    "A particle lives trunc(min + (max - min) * u) frames, u drawn from [0, 1).";
// Setting it changes no path; the movement comes from speed and direction alone.
inline constexpr char part_type_gravity[] =
    "part_type_gravity(handle, amount, direction, /)\n"
    "--\n"
    "\n"
    "Set the gravity strength and angle.\n"
    "\n"
    "Recorded only: gravity does not move particles. direction in degrees, as\n"
    "part_type_direction's.";
// Both factors start at 1.0, so passing 1.0 twice brings back what part_type_create set.
inline constexpr char part_type_scale[] =
    "part_type_scale(handle, xscale, yscale, /)\n"
    "--\n"
    "\n"
    "Set the x and y scale factors for the particle type.";
// With mode 1 an image byte of 200 over a background byte of 100 gives 300, capped at 255, so
// overlapping particles grow brighter toward white. An unknown mode is not an error and raises
// nothing.
inline constexpr char part_type_blend[] =
    "part_type_blend(handle, mode, /)\n"
    "--\n"
    "\n"
    "Set particle blend mode flag.\n"
    "\n"
    "0 blends normally; 1 or 128 adds the image's bytes, capped at 255 (another mode prints a\n"
    "line and blends normally).";
// Only a pygame Surface is accepted; a sprite record goes through part_type_sprite.
inline constexpr char part_type_shape[] =
    "part_type_shape(handle, surface, /)\n"
    "--\n"
    "\n"
    "Set the shape of a particle type.\n"
    "\n"
    "The image particles of the type are drawn with: a pygame Surface (TypeError otherwise).";
// Stretching ties the frames to the life: a sprite of 4 frames over a life of 20 shows each for
// about 5 steps.
inline constexpr char part_type_sprite[] =
    "part_type_sprite(handle, sprite, animate, stretch, random, /)\n"
    "--\n"
    "\n"
    "Set particle type to use a sprite/animated/stretched/random\n"
    "\n"
    "The type's particles are drawn with the sprite, frame by frame when animate (over the whole\n"
    "life when stretch).";
// Either limit can come first: images of 256 x 256 at 4 bytes a pixel take 256 KiB, so the count
// is reached first, while images of 512 x 512 take 1 MiB and fill the 64 MiB after 64. Going over
// drops every image and not just the oldest, so a type with many sizes and angles prepares its
// images again and again.
inline constexpr char CParticle_type_cache_clear[] =
    "CParticle_type_cache_clear(handle, /)\n"
    "--\n"
    "\n"
    "Remove cache of prerendered particle surfaces for this type.\n"
    "\n"
    "A type keeps at most 101 prepared images and 64 MiB; a miss beyond either empties the cache.";
// The draws use the generator that random_seed sets, so one more particle shifts the numbers of
// all that follow it.
inline constexpr char CParticle_new[] =
    "CParticle_new(handle, x, y, /)\n"
    "--\n"
    "\n"
    "Create a new particle.\n"
    "\n"
    "A particle of the type at (x, y): direction, speed, size, life and orientation drawn from\n"
    "the type's ranges.";
// The returned life is how the caller learns that the particle has ended; a particle with 30
// frames left returns 29. This call does no drawing.
inline constexpr char CParticle_step[] =
    "CParticle_step(particle, /)\n"
    "--\n"
    "\n"
    "Per-particle step function.\n"
    "\n"
    "Ages the particle by one frame and moves it by its speed in its direction; returns its\n"
    "remaining life.";
// This is about the life alone, where CParticle_step moves the particle as well.
inline constexpr char CParticle_dec_ttl[] =
    "CParticle_dec_ttl(particle, /)\n"
    "--\n"
    "\n"
    "Decrement the particle TTL and return the new value.";
// The sum is truncated and not its parts: x = 10.6 and dx = -0.7 give 9.9 and so column 9. The
// drawing goes to the display and not to a surface of the caller's choice.
inline constexpr char CParticle_dec_ttl_and_render[] =
    "CParticle_dec_ttl_and_render(particle, dx, dy, /)\n"
    "--\n"
    "\n"
    "Decrement the particle TTL and render if the particle still should exist.\n"
    "\n"
    "Steps the particle and, while it lives, draws it on the display centred on (trunc(x + dx),\n"
    "trunc(y + dy)). Returns its remaining life.";
// The counter thus tells how many of its particles exist: at 3, attaching one makes it 4 and
// destroying that particle brings it back to 3. Moving a particle to another counter keeps both
// right.
inline constexpr char CParticle_attach_beancounter[] =
    "CParticle_attach_beancounter(particle, counter, /)\n"
    "--\n"
    "\n"
    "Attach a beancounter to the particle.  The beancounter will be increased.  Destroying the particle will decrease it.  If there is a preexisting beancounter, it will be decreased.";
// Stepping uses random numbers too, for the wiggles, so a repeat needs the same order of creations
// and steps as well as the same seed.
inline constexpr char random_seed[] =
    "random_seed(seed, /)\n"
    "--\n"
    "\n"
    "Seed the random generator of particle creation and stepping: the same seed gives the same particles.";
// The caller's own list is changed: if b dies in [a, b, c] the list becomes [a, c] and the result
// is 2. List order is drawing order, so later particles cover earlier ones.
inline constexpr char particles_step_and_render[] =
    "particles_step_and_render(particles, dx, dy, /)\n"
    "--\n"
    "\n"
    "Step every particle of the list in order and draw the living ones; remove the dead ones from the list in place, keeping the order. Return the number alive.\n"
    "\n"
    "Each particle is drawn as CParticle_dec_ttl_and_render draws it, offset by (dx, dy).";
// This is the form without drawing, for particles that must age while they are not shown; the
// result is the length of the list afterwards.
inline constexpr char particles_step[] =
    "particles_step(particles, /)\n"
    "--\n"
    "\n"
    "Step every particle of the list in order; remove the dead ones from the list in place, keeping the order. Return the number alive.";
// It uses up random numbers as n single calls would, so a seeded run gives the same particles
// either way. An n of 0 appends nothing, and 16777216 is the largest accepted.
inline constexpr char particles_burst[] =
    "particles_burst(handle, x, y, n, particles, counter=None, /)\n"
    "--\n"
    "\n"
    "Append n new particles of the type at (x, y) to the list, as n calls of CParticle_new; attach each to the counter if one is given.\n"
    "\n"
    "n runs from 0 to 2**24 (ValueError outside).";

}  // namespace qv::doc
// clang-format on
