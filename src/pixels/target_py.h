// The checked boundary of the pixel functions: the surface they draw on and the rectangle,
// clipped on all four sides, handed to the kernels as a Span they can trust.
#pragma once

#include "module/pyref.h"
#include "module/sdl.h"
#include "module/state.h"
#include "pixels/rect.h"

#include <cstdint>

namespace qv::px {

// `s`, required to have 4-byte pixels and 8-bit colour channels in its three low bytes
// (ValueError otherwise).
SDL_Surface *pixel_checked(SDL_Surface *s, const char *what);

// `o` pinned for the pixel kernels: checked as pixel_checked checks, and locked.
Pinned pin_pixels(PyObject *o, const char *what);

// The display pinned alike (RuntimeError before set_SDL_screen); `function` names the caller
// in the error of a closed display.
inline Pinned pin_pixel_display(const char *function = nullptr) {
    Pinned display = pin_display(PinFor::pixels, function);
    pixel_checked(display.sdl(), "display surface");
    return display;
}

// Columns x1 <= x < x2 and rows y1 <= y < y2 cut at all four edges of `s`. The rows and
// columns cut away before the top and left edges are counted, so that gradients keep the
// progression that starts at y1 or x1.
struct Clip {
    Span span;
    int64_t skipped_rows, skipped_cols;
    bool empty() const { return span.w <= 0 || span.h <= 0; }
};
// The pixel kernels are reached only through a clip of a pinned target.
Clip clip(const Pinned &target, int x1, int y1, int x2, int y2);

// 1 / extent in double precision, stored in single precision, as the gradient loops step.
inline float gradient_step(int64_t extent) {
    return float(1.0 / double(extent));
}

// The translucent vertical gradient of fast_draw_gradient_v over a clip of a rectangle
// `height` rows high: byte alpha `alpha` for the gradient, 255 - alpha for the background.
void translucent_vgradient(const Clip &c, const ChannelMap &f, uint32_t top, uint32_t bottom,
                           uint32_t alpha, int64_t height);

} // namespace qv::px
