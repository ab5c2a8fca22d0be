// fast_draw_rectangle_color: the display rectangle with one colour per corner, reduced to
// the cases it draws (one colour, a vertical or a horizontal gradient) and a message for
// the rest.
#include "module/surface.h"
#include "pixels/color.h"
#include "pixels/functions.h"
#include "pixels/kernels.h"
#include "pixels/target.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace qv::px {

namespace {

struct Corners {
    int x1, y1, x2, y2; // sorted: x1 <= x2, y1 <= y2
    unsigned tl, tr, br, bl;
};

// The one-pixel frame: top row in the top colour, bottom row in the bottom colour, then the
// side columns from row y1 + 1 down, written last, so the bottom corners take the side
// colour of the bottom row.
void gradient_outline(SDL_Surface *s, const Clip &c, const Corners &r) {
    const ChannelMap f = channel_map(s->format);
    const int top = int(r.y1 + c.skipped_rows), bottom = top + c.span.h - 1;
    const int left = int(r.x1 + c.skipped_cols), right = left + c.span.w - 1;
    auto row = [&](int y) { return row_of(c.span, y - top) - left; };
    const Kernels &k = kernels();
    if (r.y1 == top)
        k.fill_row(row(top) + left, size_t(c.span.w), map_rgb(f, r.tl));
    k.fill_row(row(bottom) + left, size_t(c.span.w), map_rgb(f, r.bl));
    const float step = gradient_step(int64_t(r.y2) - r.y1);
    const int first = std::max(r.y1 + 1, top);
    float pos = advance_pos(1.0f, step, int64_t(first) - (int64_t(r.y1) + 1));
    for (int y = first; y <= bottom; ++y) {
        const uint32_t side = map_rgb(f, blend(r.tl, r.bl, gradient_weight(pos)));
        if (r.x1 == left)
            row(y)[left] = side;
        row(y)[right] = side;
        pos -= step;
    }
}

void vertical(SDL_Surface *s, const Clip &c, const Corners &r, int32_t a, int outline) {
    if (a == 255 && outline) {
        if (!c.empty())
            gradient_outline(s, c, r);
    } else if (a == 255) {
        if (c.empty())
            return;
        const float step = gradient_step(int64_t(r.y2) - r.y1);
        vgradient_fill(c.span, r.tl, r.bl, channel_map(s->format),
                       advance_pos(1.0f, step, c.skipped_rows), step);
    } else if (outline) {
        std::puts("BUG: need to draw translucent outline vgrad.");
    } else {
        translucent_vgradient(c, channel_map(s->format), r.tl, r.bl, uint32_t(a),
                              int64_t(r.y2) - r.y1);
    }
}

// Left colour tl, right colour tr, spread over the columns from x1 to the last visible one.
void horizontal(SDL_Surface *s, const Clip &c, const Corners &r) {
    if (c.empty())
        return;
    const float step = gradient_step(c.skipped_cols + c.span.w);
    hgradient_fill(c.span, r.tl, r.tr, channel_map(s->format),
                   advance_pos(1.0f, step, c.skipped_cols), step);
}

void draw(SDL_Surface *s, const Corners &r, int32_t a, int outline) {
    const Clip c = clip(s, r.x1, r.y1, r.x2, r.y2);
    if (r.tl == r.tr && r.tr == r.br && r.br == r.bl) {
        // One colour, taken as a pixel value of the display.
        if (c.empty())
            return;
        if (a >= 255)
            fill_rect(c.span, r.tl);
        else
            blend_rect(c.span, r.tl, uint32_t(a));
    } else if (r.tl == r.tr && r.bl == r.br) {
        vertical(s, c, r, a, outline);
    } else if (a == 255 && !outline) {
        horizontal(s, c, r);
    } else {
        std::printf("Horizontal gradient, complex gradient, or no gradient. %d/%d\n", int(a),
                    outline);
    }
}

} // namespace

// fast_draw_rectangle_color(x1, y1, x2, y2, col_tl, col_tr, col_br, col_bl, alpha, outline)
// on the display; the gradient cases take the corners as colour values.
PyObject *fast_draw_rectangle_color(PyObject *, PyObject *args) {
    return guard([&] {
        Corners r;
        float alpha;
        int outline;
        if (!PyArg_ParseTuple(args, "iiiiIIIIfi:fast_draw_rectangle_color", &r.x1, &r.y1, &r.x2,
                              &r.y2, &r.tl, &r.tr, &r.br, &r.bl, &alpha, &outline))
            throw_error();
        if (r.x2 < r.x1)
            std::swap(r.x1, r.x2);
        if (r.y2 < r.y1)
            std::swap(r.y1, r.y2);
        SDL_Surface *s = pixel_screen();
        SurfaceLock lock(s);
        draw(s, r, trunc_int(alpha * 255.0f), outline);
        std::fflush(stdout);
        return Owned::none();
    });
}

} // namespace qv::px
