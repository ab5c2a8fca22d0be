// Surface flips. Pixels are addressed by rows (row r at pixels + r * pitch), so source and
// result may differ in pitch. The source is locked while it is read: an RLE-encoded surface
// has no pixel buffer until then.
#include "transforms/flip.h"
#include "pixels/transform_kernels.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qv {

namespace {

const uint8_t *row_of(const SDL_Surface *s, int r) {
    return static_cast<const uint8_t *>(s->pixels) + ptrdiff_t(r) * s->pitch;
}

uint8_t *row_of(SDL_Surface *s, int r) {
    return static_cast<uint8_t *>(s->pixels) + ptrdiff_t(r) * s->pitch;
}

// The bytes of a row that hold pixels, without the padding up to the pitch.
size_t row_bytes(const SDL_Surface *s) {
    int bits = s->format->BitsPerPixel;
    return bits < 8 ? (size_t(s->w) * bits + 7) / 8 : size_t(s->w) * s->format->BytesPerPixel;
}

// Writes N's rows from S's, mirrored left to right; result row of source row r is r
// (upright) or H-1-r (upside down). The source is read in address order, rows first to last
// and each row from its start (the kernel writes the result row from its end): the one
// ascending stream that the hardware prefetcher follows best. Reading a source row from its
// end, or the rows from the last, measured up to a third slower on a 1920 x 1080 surface.
void mirror_rows(SDL_Surface *n, const SDL_Surface *s, bool upside_down) {
    const auto mirror_row = px::transform_kernels().mirror_row;
    for (int r = 0; r < s->h; ++r) {
        int to = upside_down ? s->h - 1 - r : r;
        mirror_row(reinterpret_cast<uint32_t *>(row_of(n, to)),
                   reinterpret_cast<const uint32_t *>(row_of(s, r)), size_t(s->w));
    }
}

bool refuse_unless_32bit(const SDL_Surface *s, const char *message) {
    if (s->format->BytesPerPixel == 4)
        return false;
    PySys_WriteStderr("%s", message);
    return true;
}

// Gives N S's palette colours (copied, not the palette shared: a later change to S's palette
// must not recolour N). Null if SDL refuses them.
SurfacePtr with_colours_of(const SDL_Surface *s, SurfacePtr n) {
    const SDL_Palette *from = s->format->palette;
    SDL_Palette *to = n ? n->format->palette : nullptr;
    if (to && from &&
        SDL_SetPaletteColors(to, from->colors, 0, std::min(from->ncolors, to->ncolors)) != 0)
        n.reset();
    return n;
}

// Like clone_surface, with the pixel buffer left unset, for a flip that writes every byte of
// every row of it: SDL_CreateRGBSurface clears the buffer first, and on a large surface that
// costs about as much as the flip's own writes. The buffer is SDL_malloc'ed and handed to the
// surface (SDL_PREALLOC cleared), so SDL_FreeSurface releases it as it does its own.
SurfacePtr clone_unset(const SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    // SDL's own pitch: whole bytes per row, padded to 4.
    int64_t pitch = (int64_t(s->w) * f->BytesPerPixel + 3) & ~int64_t(3);
    if (f->BitsPerPixel < 8 || s->w == 0 || s->h == 0 || pitch > INT_MAX)
        return clone_surface(s); // nothing to allocate, or left to SDL's own checks
    void *pixels = SDL_malloc(size_t(pitch) * size_t(s->h));
    if (pixels == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    SurfacePtr n(SDL_CreateRGBSurfaceFrom(pixels, s->w, s->h, f->BitsPerPixel, int(pitch), f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask));
    if (!n) {
        SDL_free(pixels);
        return n;
    }
    n->flags &= ~Uint32(SDL_PREALLOC);
    return with_colours_of(s, std::move(n));
}

// A new surface holding S mirrored left to right, and upside down if asked.
SurfacePtr mirrored(const PinnedSurface &source, bool upside_down) {
    SDL_Surface *s = source.sdl();
    SurfacePtr n = clone_unset(s);
    if (!n || s->w == 0 || s->h == 0)
        return n;
    SurfaceLock lock(s);
    mirror_rows(n.get(), s, upside_down);
    return n;
}

} // namespace

SurfacePtr clone_surface(const SDL_Surface *s) {
    const SDL_PixelFormat *f = s->format;
    return with_colours_of(s,
                           SurfacePtr(SDL_CreateRGBSurface(0, s->w, s->h, f->BitsPerPixel, f->Rmask,
                                                           f->Gmask, f->Bmask, f->Amask)));
}

SurfacePtr flip_v(const PinnedSurface &source) {
    SDL_Surface *s = source.sdl();
    SurfacePtr n = clone_unset(s);
    if (!n || s->w == 0 || s->h == 0)
        return n; // no pixels to copy, nor a buffer to copy them from
    SurfaceLock lock(s);
    // Rows are copied whole, so every pixel size works. Only a row's pixel bytes are read:
    // past them a subsurface's row runs into its parent's next row, or past its buffer on the
    // last row. N's own row padding is cleared, so no byte of N is left unset.
    size_t bytes = row_bytes(s), padding = size_t(n->pitch) - bytes;
    for (int r = 0; r < s->h; ++r) {
        uint8_t *to = row_of(n.get(), r);
        std::memcpy(to, row_of(s, s->h - 1 - r), bytes);
        if (padding)
            std::memset(to + bytes, 0, padding);
    }
    return n;
}

SurfacePtr flip_h(const PinnedSurface &source) {
    if (refuse_unless_32bit(source.sdl(), "Cannot horizontally flip non-32-bit surfaces.\n"))
        return nullptr;
    return mirrored(source, false);
}

SurfacePtr flip_vh(const PinnedSurface &source) {
    if (refuse_unless_32bit(source.sdl(), "Error: non-32bit surfaces not yet flippable.\n"))
        return nullptr;
    return mirrored(source, true);
}

} // namespace qv
