// fast_draw_rectangle_color: the display rectangle with one colour per corner. Four equal
// corners give one colour (filled, the outline flag ignored); otherwise the corners are
// blended bilinearly (CornerGradient in rect.h), filled or as a one-pixel frame, set at
// alpha 1.0 and blended at any other alpha.
#include "module/args.h"
#include "module/surface.h"
#include "pixels/color.h"
#include "pixels/functions_py.h"
#include "pixels/kernels.h"
#include "pixels/pixel_math.h"
#include "pixels/target_py.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace qv::px {

namespace {

struct Corners {
    int x1, y1, x2, y2; // sorted: x1 <= x2, y1 <= y2
    uint32_t tl, tr, br, bl;
};

// How a gradient's pixels are drawn: set (a == 255) or blended with the byte alpha
// a & 0xFF, the background keeping (255 - a) & 0xFF, as the translucent vertical gradient.
struct Paint {
    bool opaque;
    uint32_t alpha;

    void pixel(uint32_t *p, uint32_t colour) const {
        store_pixel(p, opaque ? colour
                              : blend_src_pixel(load_pixel(p), colour, alpha & 0xFFu,
                                                (255 - alpha) & 0xFFu));
    }
    void row(uint32_t *p, const uint32_t *colours, size_t n) const {
        if (opaque)
            std::memcpy(p, colours, n * 4);
        else
            kernels().blend_src_row(p, colours, n, alpha & 0xFFu, (255 - alpha) & 0xFFu);
    }
};

// The column weights of the horizontal direction over the visible columns: pos 1.0 in
// column x1, one step of 1 / (visible end - x1) per column.
std::vector<uint32_t> visible_column_weights(const Clip &c) {
    std::vector<uint32_t> wx(size_t(c.span.w));
    const float step = gradient_step(c.skipped_cols + c.span.w);
    column_weights(wx.data(), c.span.w, advance_pos(1.0f, step, c.skipped_cols), step);
    return wx;
}

// The one-pixel frame on the rectangle's own edges; a side outside the display is not
// drawn. The top row runs from tl to tr and the bottom row from bl to br as the filled
// gradient runs across; the side columns run from tl and tr on row y1 + 1 toward bl and br,
// one step of 1 / (y2 - y1) per row, and take the bottom row's end pixels (the right side
// wins in a one-column frame, the bottom row in a one-row frame). Every pixel is painted
// once, so a translucent frame blends its corners once too.
void gradient_outline(SDL_Surface *s, const Clip &c, const Corners &r, const Paint &paint) {
    const ChannelMap f = channel_map(s->format);
    const int top = int(r.y1 + c.skipped_rows), bottom = top + c.span.h - 1;
    const int left = int(r.x1 + c.skipped_cols), right = left + c.span.w - 1;
    auto row = [&](int y) { return row_of(c.span, y - top) - left; }; // column 0 of row y
    const bool top_side = r.y1 >= 0, bottom_side = r.y2 <= s->h;
    const bool left_side = r.x1 >= 0, right_side = r.x2 <= s->w;
    const bool one_row = int64_t(r.y2) - r.y1 == 1;

    const std::vector<uint32_t> wx = visible_column_weights(c);
    std::vector<uint32_t> colours(wx.size());
    auto edge_row = [&](int y, uint32_t from, uint32_t to, int first, int last) {
        kernels().lerp_row(colours.data(), colours.size(), map_rgb(f, from) & 0x00FFFFFFu,
                           map_rgb(f, to) & 0x00FFFFFFu, wx.data(), f.amask);
        paint.row(row(y) + first, colours.data() + (first - left), size_t(last - first + 1));
    };
    if (top_side && !one_row)
        edge_row(top, r.tl, r.tr, left, right);
    if (bottom_side) {
        const int first = left + (left_side && !one_row), last = right - (right_side && !one_row);
        if (first <= last)
            edge_row(bottom, r.bl, r.br, first, last);
    }
    const float step = gradient_step(int64_t(r.y2) - r.y1);
    const int first = std::max(r.y1 + 1, top);
    float pos = advance_pos(1.0f, step, int64_t(first) - (int64_t(r.y1) + 1));
    for (int y = first; y <= bottom; ++y) {
        const uint32_t w = gradient_weight(pos);
        if (left_side && r.x1 != r.x2 - 1)
            paint.pixel(row(y) + r.x1, map_rgb(f, blend(r.tl, r.bl, w)));
        if (right_side)
            paint.pixel(row(y) + (r.x2 - 1), map_rgb(f, blend(r.tr, r.br, w)));
        pos -= step;
    }
}

// The filled gradient: rows step over the full height from y1, columns over the visible
// width from x1. Equal left and right pairs take the vertical gradient loops, an opaque
// horizontal gradient its column loop; both give the bytes of the four-corner formula.
void gradient_fill(SDL_Surface *s, const Clip &c, const Corners &r, const Paint &paint) {
    const ChannelMap f = channel_map(s->format);
    const int64_t height = int64_t(r.y2) - r.y1;
    const float step = gradient_step(height);
    const float pos = advance_pos(1.0f, step, c.skipped_rows);
    if (r.tl == r.tr && r.bl == r.br) {
        if (paint.opaque)
            vgradient_fill(c.span, r.tl, r.bl, f, pos, step);
        else
            translucent_vgradient(c, f, r.tl, r.bl, paint.alpha, height);
    } else if (paint.opaque && r.tl == r.bl && r.tr == r.br) {
        const float xstep = gradient_step(c.skipped_cols + c.span.w);
        hgradient_fill(c.span, r.tl, r.tr, f, advance_pos(1.0f, xstep, c.skipped_cols), xstep);
    } else {
        const std::vector<uint32_t> wx = visible_column_weights(c);
        corner_gradient(c.span, CornerGradient{r.tl, r.tr, r.br, r.bl, paint.opaque, paint.alpha},
                        f, wx.data(), pos, step);
    }
}

// The pixels of a pinned display: no Python code from here.
void draw(const Pinned &display, const Corners &r, int32_t a, int outline) {
    SDL_Surface *s = display.sdl();
    const Clip c = clip(display, r.x1, r.y1, r.x2, r.y2);
    if (c.empty())
        return;
    if (r.tl == r.tr && r.tr == r.br && r.br == r.bl) {
        // One colour, taken as a pixel value of the display.
        if (a >= 255)
            fill_rect(c.span, r.tl);
        else
            blend_rect(c.span, r.tl, uint32_t(a));
        return;
    }
    const Paint paint{a == 255, uint32_t(a)};
    if (outline)
        gradient_outline(s, c, r, paint);
    else
        gradient_fill(s, c, r, paint);
}

} // namespace

// fast_draw_rectangle_color(x1, y1, x2, y2, col_tl, col_tr, col_br, col_bl, alpha, outline)
// on the display; the gradient cases take the corners as colour values, alpha as
// a = trunc(255 * alpha).
PyObject *fast_draw_rectangle_color(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{
            "fast_draw_rectangle_color",
            {"x1", "y1", "x2", "y2", "col_tl", "col_tr", "col_br", "col_bl", "alpha", "outline"}};
        // Gather: the arguments.
        Corners r{0, 0, 0, 0, 0, 0, 0, 0};
        float alpha = 0.0f;
        int outline = 0;
        parse_args(args, sig, r.x1, r.y1, r.x2, r.y2, r.tl, r.tr, r.br, r.bl, alpha, outline);
        if (r.x2 < r.x1)
            std::swap(r.x1, r.x2);
        if (r.y2 < r.y1)
            std::swap(r.y1, r.y2);
        // Pin: the display, checked and locked for its pixels.
        const Pinned display = pin_pixel_display("fast_draw_rectangle_color");
        // Pixels.
        draw(display, r, trunc_int(alpha * 255.0f), outline);
        return Owned::none();
    });
}

} // namespace qv::px
