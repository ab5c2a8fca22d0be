// The portable reference kernels: the one-element forms of pixel_math.h over every element.
// Pixels are read and written by load_pixel and store_pixel: a row may start at any address.
#include "pixels/kernels.h"
#include "pixels/pixel_math.h"

namespace qv::px {

namespace {

// The pixel's top byte is dropped by the scaling, so the result takes its top byte from `add`.
// Under blend_rect's alpha 128, a channel 200 gives add 100 and w 127; a pixel channel 100 becomes
// 49, sum 149.
void blend_row(uint32_t *px, size_t n, uint32_t add, uint32_t w) {
    for (size_t i = 0; i < n; ++i)
        store_pixel(px + i, blend_pixel(load_pixel(px + i), add, w));
}

void fill_row(uint32_t *px, size_t n, uint32_t color) {
    for (size_t i = 0; i < n; ++i)
        store_pixel(px + i, color);
}

// Each term is truncated before the sum: 255 over 255 at weights 128 and 127 gives 127 + 126 =
// 253.
void blend_src_row(uint32_t *px, const uint32_t *src, size_t n, uint32_t src_w, uint32_t w) {
    for (size_t i = 0; i < n; ++i)
        store_pixel(px + i, blend_src_pixel(load_pixel(px + i), load_pixel(src + i), src_w, w));
}

// Weights run from 0 (all `right`) to 256 (all `left`); a larger one would wrap blend's 256 - w.
void lerp_row(uint32_t *dst, size_t n, uint32_t left, uint32_t right, const uint32_t *w,
              uint32_t set) {
    for (size_t i = 0; i < n; ++i)
        store_pixel(dst + i, lerp_pixel(left, right, w[i], set));
}

// Alpha 0 leaves the destination's colour bytes exact and 255 copies the source's; the top byte is
// cleared either way.
void alpha_over_row(uint32_t *dst, const uint32_t *src, size_t n) {
    for (size_t i = 0; i < n; ++i)
        store_pixel(dst + i, alpha_over(load_pixel(dst + i), load_pixel(src + i)));
}

// Pitches count bytes and n counts pixels, hence the byte pointers cast per row.
void alpha_over_rows(uint8_t *dst, size_t dst_pitch, const uint8_t *src, size_t src_pitch,
                     size_t rows, size_t n) {
    for (size_t r = 0; r < rows; ++r, dst += dst_pitch, src += src_pitch)
        alpha_over_row(reinterpret_cast<uint32_t *>(dst), reinterpret_cast<const uint32_t *>(src),
                       n);
}

void translucentify(uint32_t *px, size_t n, uint32_t colormask, uint32_t alphamask, uint32_t a,
                    bool alpha_high) {
    // A top-byte alpha is shifted down before multiplying, since in place the product would
    // overflow 32 bits: alpha 200 with a = 128 lands back in the top byte as 100.
    if (alpha_high) {
        for (size_t i = 0; i < n; ++i)
            store_pixel(px + i, translucentify_high(load_pixel(px + i), colormask, alphamask, a));
    } else {
        for (size_t i = 0; i < n; ++i)
            store_pixel(px + i, translucentify_low(load_pixel(px + i), colormask, alphamask, a));
    }
}

// The byte of val follows the offset from buf, so a split run must restart at a multiple of 4.
void sub_sat(uint8_t *buf, size_t len, uint32_t val) {
    for (size_t i = 0; i < len; ++i)
        buf[i] = sub_sat_repeated(buf[i], val, i);
}

void add_sat(uint8_t *dst, const uint8_t *src, size_t len) {
    // Qualified, because a plain add_sat here finds the row function, which hides the one-byte
    // form.
    for (size_t i = 0; i < len; ++i)
        dst[i] = qv::px::add_sat(dst[i], src[i]);
}

void add_sat_rows(uint8_t *dst, size_t dst_pitch, const uint8_t *src, size_t src_pitch, size_t rows,
                  size_t len) {
    for (size_t r = 0; r < rows; ++r, dst += dst_pitch, src += src_pitch)
        add_sat(dst, src, len);
}

} // namespace

// Streaming falls back to plain stores, which need no fence, but fill_rows calls stream_fence
// without a null test, so it must be an empty function.
const Kernels kernels_scalar = {
    .blend_row = blend_row,
    .fill_row = fill_row,
    .stream_fill_row = fill_row,
    .stream_fence = [] {},
    .blend_src_row = blend_src_row,
    .lerp_row = lerp_row,
    .alpha_over_row = alpha_over_row,
    .alpha_over_rows = alpha_over_rows,
    .translucentify = translucentify,
    .sub_sat = sub_sat,
    .add_sat = add_sat,
    .add_sat_rows = add_sat_rows,
};

} // namespace qv::px
