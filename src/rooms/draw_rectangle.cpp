// draw_rectangle(x1, y1, x2, y2[, outline]): the scripting layer's rectangle, in room
// coordinates mapped through the current view of zelapi.room onto the display:
//
//     x' = float32(round((x - view_xview[v]) * g_view_xscale) + view_xport[v])
//
// round() takes halves away from zero. At draw alpha exactly 1.0 pygame fills or outlines
// it in the draw colour; otherwise it is blended into the display, filled or as a one-pixel
// outline whose every pixel is blended once.
#include "module/args.h"
#include "module/call.h"
#include "module/checks.h"
#include "module/colour.h"
#include "module/diagnostic.h"
#include "module/host.h"
#include "module/state.h"
#include "module/surface.h"
#include "pixels/rect.h"
#include "pixels/target_py.h"
#include "module/names.h"
#include "records/roomfields.h"
#include "rooms/rooms.h"

#include <cmath>

using namespace qv;
using namespace qv::rooms;

namespace {

float to_display(double v, double view, double scale, double port) {
    return float(std::round((v - view) * scale) + port);
}

// (x, y, w, h) as Python floats, the sides single-precision differences.
Owned rect_tuple(float x1, float y1, float x2, float y2) {
    return Owned::check(
        Py_BuildValue("(dddd)", double(x1), double(y1), double(x2 - x1), double(y2 - y1)));
}

// The edge and length pygame's outline takes from a side starting at `from`, `length` long
// (each truncated toward zero), cut to one pixel past each end of the display's `size`
// pixels: pygame's outline overflows past the int range and walks every pixel of a far side.
struct Side {
    int from, length;
};
Side outline_side(float from, float length, int size) {
    const double bound = double(size) + 1.0;
    const double start = std::trunc(double(from));
    const double lo = std::fmin(std::fmax(start, -1.0), bound);
    const double hi = std::fmin(std::fmax(start + std::trunc(double(length)), -1.0), bound);
    return {int(lo), int(hi - lo)};
}

// The outline's (x, y, w, h) in ints, cut to `display` (pygame draws the same pixels).
Owned outline_rect(float x1, float y1, float x2, float y2, const Pinned &display) {
    const Side x = outline_side(x1, x2 - x1, display.sdl()->w);
    const Side y = outline_side(y1, y2 - y1, display.sdl()->h);
    return Owned::check(Py_BuildValue("(iiii)", x.from, y.from, x.length, y.length));
}

// Truncation toward zero into the int range (a rectangle coordinate far outside the display
// stays outside it).
int trunc_coord(float v) {
    if (!(v == v))
        return 0;
    return int(std::fmax(std::fmin(std::trunc(double(v)), 2147483647.0), -2147483648.0));
}

// The byte alpha of a draw alpha: alpha * 255 truncated, negative as 0, low 8 bits kept.
uint32_t byte_alpha(float alpha) {
    const float a = alpha * 255.0f;
    if (!(a > 0.0f))
        return 0;
    const double t = std::trunc(double(a));
    return t >= 4294967296.0 ? uint32_t(std::fmod(t, 4294967296.0)) & 0xFFu
                             : uint32_t(uint64_t(t) & 0xFFu);
}

void blend(const Pinned &display, int x1, int y1, int x2, int y2, uint32_t color, uint32_t alpha) {
    px::Clip c = px::clip(display, x1, y1, x2, y2);
    if (!c.empty())
        px::blend_rect(c.span, color, alpha);
}

// The four one-pixel edges of the rectangle, blended so that no pixel is blended twice: the
// top and bottom rows whole, the side columns between them. Extents in 64 bits: coordinates
// clamped to the int range lie further apart than it reaches.
void blend_outline(const Pinned &display, int x1, int y1, int x2, int y2, uint32_t color,
                   uint32_t alpha) {
    const int64_t width = int64_t(x2) - x1, height = int64_t(y2) - y1;
    if (width <= 0 || height <= 0)
        return;
    blend(display, x1, y1, x2, y1 + 1, color, alpha);
    if (height > 1)
        blend(display, x1, y2 - 1, x2, y2, color, alpha);
    if (height > 2) {
        blend(display, x1, y1 + 1, x1 + 1, y2 - 1, color, alpha);
        if (width > 1)
            blend(display, x2 - 1, y1 + 1, x2, y2 - 1, color, alpha);
    }
}

// SDL's fill, which pygame's fill and draw.rect use, stores whole aligned vectors once a row
// is wide and faults on 4-byte pixels that lie at an address that is no multiple of 4 (a
// Surface over a Python buffer): such a display is refused before pygame is called.
void require_sdl_fillable(const Pinned &display) {
    const SDL_Surface *s = display.sdl();
    const uintptr_t off = reinterpret_cast<uintptr_t>(s->pixels) % 4;
    QV_REQUIRE(s->format->BytesPerPixel != 4 || (off == 0 && s->pitch % 4 == 0), PyExc_ValueError,
               "draw_rectangle() display must have its pixels and rows at multiples of 4 bytes "
               "for pygame's fill, not pixels %d bytes past one and rows %d bytes apart",
               int(off), s->pitch);
}

// At draw alpha 1: pygame fills the rectangle, or outlines it one pixel wide, on the display,
// in `color` as pygame_colour() made it: pygame reads a colour after it took the display's
// pixels, and outlines a closed display's missing surface, so both are settled here first.
void draw_opaque(PyObject *color, float x1, float y1, float x2, float y2, bool outlined) {
    if (outlined) {
        Owned draw_rect = host(HostFn::pygame_draw_rect);
        Owned width = Owned::check(PyLong_FromLong(1));
        Owned rect = outline_rect(x1, y1, x2, y2, pin_display(PinFor::sdl, "draw_rectangle"));
        // Pinned again: making the rectangle may have run the collector's finalisers.
        const Pinned display = pin_display(PinFor::sdl, "draw_rectangle");
        require_sdl_fillable(display);
        try {
            Owned::check(PyObject_CallFunctionObjArgs(draw_rect.get(), display.object(), color,
                                                      rect.get(), width.get(), nullptr));
        } catch (const PyErrorSet &) {
            diagnostic("An error occurred calling pygame.draw.rect(screen,color,%f,%f,%f,%f,1).\n",
                       double(x1), double(y1), double(x2 - x1), double(y2 - y1));
            throw;
        }
        return;
    }
    Owned rect = rect_tuple(x1, y1, x2, y2);
    const Pinned display = pin_display(PinFor::sdl, "draw_rectangle");
    require_sdl_fillable(display);
    with_diagnostic("An error occurred filling surface.\n", [&] {
        Owned::check(
            PyObject_CallMethodObjArgs(display.object(), names().fill, color, rect.get(), nullptr));
    });
}

// The colour the host's converter takes: an int (as isinstance sees it) as it stands, which
// the converter returns, anything else as pygame_colour() made it, for pygame's map_rgb.
Owned pixel_colour(PyObject *color) {
    if (check(PyObject_IsInstance(color, reinterpret_cast<PyObject *>(&PyLong_Type))))
        return Owned::ref(color);
    return pygame_colour(color);
}

} // namespace

PyObject *draw_rectangle(PyObject *, PyObject *args) {
    return guard([&] {
        // Gather: the arguments, the view, the draw settings (held: reading them runs Python
        // code, which may rebind the host) and their colour as plain values or a pixel value.
        static const Signature sig{"draw_rectangle", {"x1", "y1", "x2", "y2", "outline"}, 4};
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0, outline = 0;
        parse_args(args, sig, x1, y1, x2, y2, outline);
        const Names &n = names();
        const ViewMap m = current_view();
        x1 = to_display(x1, m.xview, m.xscale, m.xport);
        x2 = to_display(x2, m.xview, m.xscale, m.xport);
        y1 = to_display(y1, m.yview, m.yscale, m.yport);
        y2 = to_display(y2, m.yview, m.yscale, m.yport);
        Owned props = host(HostFn::py_draw_props);
        Owned alpha_obj = attr(props.get(), n.alpha);
        check_unit(alpha_obj.get(), "draw_rectangle", "zelapi.py_draw_props.alpha", Unit::opacity);
        const double alpha_d = PyFloat_AsDouble(alpha_obj.get());
        if (alpha_d == -1.0 && PyErr_Occurred())
            throw_error();
        const float alpha = float(alpha_d);
        Owned color = attr(props.get(), n.color);
        if (alpha == 1.0f) {
            draw_opaque(pygame_colour(color.get()).get(), x1, y1, x2, y2,
                        outline >= 0.5f || outline <= -0.5f);
            return Owned::none();
        }
        const bool outlined = outline > 0.5f || outline <= -0.5f;
        Owned convert = attr(host_module(HostModule::zelapi).get(), n.color_to_int);
        Owned pixel = invoke(convert.get(), pixel_colour(color.get()).get());
        const uint32_t value = uint32_t(PyLong_AsUnsignedLongMask(pixel.get()));
        if (value == uint32_t(-1) && PyErr_Occurred())
            throw_error();
        const int ix1 = trunc_coord(x1), iy1 = trunc_coord(y1);
        const int ix2 = trunc_coord(x2), iy2 = trunc_coord(y2);
        // Pin: the display, checked and locked for its pixels.
        const Pinned display = px::pin_pixel_display("draw_rectangle");
        // Pixels.
        if (outlined)
            blend_outline(display, ix1, iy1, ix2, iy2, value, byte_alpha(alpha));
        else
            blend(display, ix1, iy1, ix2, iy2, value, byte_alpha(alpha));
        return Owned::none();
    });
}
