// Colour values as pixel values of an SDL format (the SDL half of the colour arithmetic).
#pragma once

#include "module/sdl.h"
#include "pixels/pixel_math.h"
#include "pixels/rect.h"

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

// True when `fmt` has 4-byte pixels whose three 8-bit colour channels are its three low
// bytes, in any order: the layout the pixel formulas assume. They scale bytes 0 to 2 and
// clear byte 3, so a channel in the top byte would be lost and alpha blended as a colour.
inline bool has_byte_channels(const SDL_PixelFormat *fmt) {
    auto low_byte = [](Uint8 shift) { return shift == 0 || shift == 8 || shift == 16; };
    return fmt->BytesPerPixel == 4 && fmt->Rloss == 0 && fmt->Gloss == 0 && fmt->Bloss == 0 &&
           low_byte(fmt->Rshift) && low_byte(fmt->Gshift) && low_byte(fmt->Bshift);
}

// The channel positions of such a format, for the SDL-free kernels.
inline ChannelMap channel_map(const SDL_PixelFormat *fmt) {
    return ChannelMap{fmt->Rshift, fmt->Gshift, fmt->Bshift, fmt->Amask};
}

// Masks of a display's layout with alpha: the display's channels when they are its three
// low bytes, alpha in the byte left over; ARGB8888 otherwise (what pygame's convert_alpha
// gives).
struct Layout {
    uint32_t r, g, b, a;
};
inline Layout rgba_layout(const SDL_PixelFormat *display) {
    if (has_byte_channels(display)) {
        const uint32_t colour = display->Rmask | display->Gmask | display->Bmask;
        return {display->Rmask, display->Gmask, display->Bmask, ~colour};
    }
    return {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
}

} // namespace qv::px
