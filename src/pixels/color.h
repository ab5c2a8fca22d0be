// Colour values as pixel values of an SDL format (the SDL half of the colour arithmetic).
#pragma once

#include "pixels/pixel_math.h"
#include "pixels/rect.h"

#include <SDL.h>

namespace qv::px {

// color_for_format: SDL_MapRGB with red from the low byte.
inline uint32_t color_for_format(uint32_t color, const SDL_PixelFormat *fmt) {
    return SDL_MapRGB(fmt, Uint8(color & 0xFF), Uint8((color >> 8) & 0xFF),
                      Uint8((color >> 16) & 0xFF));
}

// interpolate_fmt: blend on the 255 scale (gradient_weight), mapped to `fmt`.
inline uint32_t interpolate_fmt(uint32_t startcolor, uint32_t endcolor, float pos,
                                const SDL_PixelFormat *fmt) {
    return color_for_format(blend(startcolor, endcolor, gradient_weight(pos)), fmt);
}

// True when `fmt` has 4-byte pixels and three 8-bit colour channels, the layout the pixel
// formulas assume.
inline bool has_byte_channels(const SDL_PixelFormat *fmt) {
    return fmt->BytesPerPixel == 4 && fmt->Rloss == 0 && fmt->Gloss == 0 && fmt->Bloss == 0;
}

// The channel positions of such a format, for the SDL-free kernels.
inline ChannelMap channel_map(const SDL_PixelFormat *fmt) {
    return ChannelMap{fmt->Rshift, fmt->Gshift, fmt->Bshift, fmt->Amask};
}

} // namespace qv::px
