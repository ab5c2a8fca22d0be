// The vertical gradient rectangles: one to five translucent layers (v a vertical gradient,
// c a constant pixel value, named bottom up) folded once per call into fixed weights, so
// that every pixel is touched once: p <- scale256(p, bg) + sum of scale256(layer, weight).
#include "module/args.h"
#include "module/surface.h"
#include "pixels/functions_py.h"
#include "pixels/pixel_math.h"
#include "pixels/color.h"
#include "pixels/target_py.h"

namespace qv::px {

namespace {

// An opacity on its 0 to 1 scale; NaN counts as 0. Outside the scale the folded weights
// would leave 0 to 256 and carry one channel into the next.
float unit(float alpha) {
    return alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
}

// A weight from its scaled share, truncated.
uint32_t weight_of(double product) {
    int32_t w = trunc_int(product);
    return w < 0 ? 0u : uint32_t(w);
}

GradientLayer vlayer(unsigned top, unsigned bottom) {
    return GradientLayer{false, top, bottom, 0};
}

GradientLayer clayer(unsigned pixel) {
    return GradientLayer{true, pixel, 0, 0};
}

// "Over" compositing on the 256 scale, single precision: the top layer covers its opacity
// of everything, each lower layer its opacity of what the layers above leave, and the
// background keeps the rest. A share of 1.0 gives 256, which keeps a colour unchanged.
void fold256(Gradient &g, const float *alphas) {
    const int top = g.count - 1;
    float b = 1.0f - unit(alphas[top]);
    g.layers[top].weight = weight_of(256.0f * unit(alphas[top]));
    for (int i = top - 1; i >= 0; --i) {
        float w = b * unit(alphas[i]);
        g.layers[i].weight = weight_of(256.0f * w);
        b -= w;
    }
    g.bg_weight = weight_of(256.0f * b);
}

// Draws the layers over x1 <= x < x2, y1 <= y < y2 of the Surface `obj`; pos runs from 1.0
// on row y1 down by 1 / (y2 - y1) per row, also over rows above the Surface. The callers
// gather (parse their arguments, fold the layers) and call it last.
void draw_layers(PyObject *obj, const char *what, int x1, int y1, int x2, int y2,
                 const Gradient &g) {
    // Pin: the surface, checked and locked for its pixels.
    const Pinned target = pin_pixels(obj, what);
    // Pixels.
    Clip c = clip(target, x1, y1, x2, y2);
    if (c.empty())
        return;
    const float step = gradient_step(int64_t(y2) - y1);
    gradient_rect(c.span, g, channel_map(target.sdl()->format),
                  advance_pos(1.0f, step, c.skipped_rows), step);
}

} // namespace

void translucent_vgradient(const Clip &c, const ChannelMap &f, uint32_t top, uint32_t bottom,
                           uint32_t alpha, int64_t height) {
    if (c.empty())
        return;
    Gradient g{{vlayer(top, bottom)}, 1, (255 - alpha) & 0xFFu};
    g.layers[0].weight = alpha & 0xFFu;
    const float step = gradient_step(height);
    gradient_rect(c.span, g, f, advance_pos(1.0f, step, c.skipped_rows), step);
}

// fast_draw_gradient_v(surface, x1, y1, x2, y2, col_t, col_b, alpha): one gradient at byte
// alpha `alpha`, the background at 255 - alpha, as fill_translucent weighs them.
PyObject *fast_draw_gradient_v(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"fast_draw_gradient_v",
                                   {"surface", "x1", "y1", "x2", "y2", "col_t", "col_b", "alpha"}};
        PyObject *obj = nullptr;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0, alpha = 0;
        uint32_t col_t = 0, col_b = 0;
        // Gather: the arguments.
        parse_args(args, sig, obj, x1, y1, x2, y2, col_t, col_b, alpha);
        // Pin: the surface, checked and locked for its pixels.
        const Pinned target = pin_pixels(obj, "fast_draw_gradient_v() argument 'surface'");
        // Pixels.
        translucent_vgradient(clip(target, x1, y1, x2, y2), channel_map(target.sdl()->format),
                              col_t, col_b, uint32_t(alpha), int64_t(y2) - y1);
        return Owned::none();
    });
}

PyObject *fast_draw_gradients_vc(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{
            "fast_draw_gradients_vc",
            {"surface", "x1", "y1", "x2", "y2", "col_t1", "col_b1", "alpha1", "col_2", "alpha2"}};
        PyObject *obj = nullptr;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        uint32_t col_t1 = 0, col_b1 = 0, col_2 = 0;
        float alphas[2] = {};
        parse_args(args, sig, obj, x1, y1, x2, y2, col_t1, col_b1, alphas[0], col_2, alphas[1]);
        Gradient g{{vlayer(col_t1, col_b1), clayer(col_2)}, 2, 0};
        fold256(g, alphas);
        draw_layers(obj, "fast_draw_gradients_vc() argument 'surface'", x1, y1, x2, y2, g);
        return Owned::none();
    });
}

PyObject *fast_draw_gradients_vv(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"fast_draw_gradients_vv",
                                   {"surface", "x1", "y1", "x2", "y2", "col_t1", "col_b1", "alpha1",
                                    "col_t2", "col_b2", "alpha2"}};
        PyObject *obj = nullptr;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        uint32_t col_t1 = 0, col_b1 = 0, col_t2 = 0, col_b2 = 0;
        float alphas[2] = {};
        parse_args(args, sig, obj, x1, y1, x2, y2, col_t1, col_b1, alphas[0], col_t2, col_b2,
                   alphas[1]);
        Gradient g{{vlayer(col_t1, col_b1), vlayer(col_t2, col_b2)}, 2, 0};
        fold256(g, alphas);
        draw_layers(obj, "fast_draw_gradients_vv() argument 'surface'", x1, y1, x2, y2, g);
        return Owned::none();
    });
}

// The three-layer member weighs on the 255 scale in double precision, so with every
// opacity 0 the background keeps 255/256 and darkens by 1/256.
PyObject *fast_draw_gradients_vcv(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"fast_draw_gradients_vcv",
                                   {"surface", "x1", "y1", "x2", "y2", "col_t1", "col_b1", "alpha1",
                                    "col_2", "alpha2", "col_t3", "col_b3", "alpha3"}};
        PyObject *obj = nullptr;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        uint32_t col_t1 = 0, col_b1 = 0, col_2 = 0, col_t3 = 0, col_b3 = 0;
        float a1 = 0, a2 = 0, a3 = 0;
        parse_args(args, sig, obj, x1, y1, x2, y2, col_t1, col_b1, a1, col_2, a2, col_t3, col_b3,
                   a3);
        a1 = unit(a1), a2 = unit(a2), a3 = unit(a3);
        const double w2 = double(a2) * (1.0 - double(a3));
        const float s = float(double(a3) + w2);
        const double w1 = double(a1) * (1.0 - double(s));
        Gradient g{{vlayer(col_t1, col_b1), clayer(col_2), vlayer(col_t3, col_b3)}, 3, 0};
        g.layers[0].weight = weight_of(255.0 * w1);
        g.layers[1].weight = weight_of(255.0 * w2);
        g.layers[2].weight = weight_of(255.0f * a3);
        const int32_t covered = trunc_int(float(double(s) + w1) * 255.0f);
        g.bg_weight = covered >= 255 ? 0u : uint32_t(255 - covered);
        draw_layers(obj, "fast_draw_gradients_vcv() argument 'surface'", x1, y1, x2, y2, g);
        return Owned::none();
    });
}

PyObject *fast_draw_gradients_vcvvc(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"fast_draw_gradients_vcvvc",
                                   {"surface", "x1", "y1", "x2", "y2", "col_t1", "col_b1", "alpha1",
                                    "col_2", "alpha2", "col_t3", "col_b3", "alpha3", "col_t4",
                                    "col_b4", "alpha4", "col_5", "alpha5"}};
        PyObject *obj = nullptr;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        uint32_t col_t1 = 0, col_b1 = 0, col_2 = 0, col_t3 = 0, col_b3 = 0, col_t4 = 0, col_b4 = 0,
                 col_5 = 0;
        float alphas[5] = {};
        parse_args(args, sig, obj, x1, y1, x2, y2, col_t1, col_b1, alphas[0], col_2, alphas[1],
                   col_t3, col_b3, alphas[2], col_t4, col_b4, alphas[3], col_5, alphas[4]);
        Gradient g{{vlayer(col_t1, col_b1), clayer(col_2), vlayer(col_t3, col_b3),
                    vlayer(col_t4, col_b4), clayer(col_5)},
                   5,
                   0};
        fold256(g, alphas);
        draw_layers(obj, "fast_draw_gradients_vcvvc() argument 'surface'", x1, y1, x2, y2, g);
        return Owned::none();
    });
}

} // namespace qv::px
