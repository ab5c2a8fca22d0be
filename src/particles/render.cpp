#include "particles/render.h"

#include "pixels/blit.h"
#include "pixels/color.h"
#include "pixels/pixel_math.h"
#include "records/sprite.h"
#include "transforms/scale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qv::part {

namespace {

using px::trunc_int;

// Prepared images beyond this many pixels on a side are not made (nor drawn): a particle
// grown that large would allocate hundreds of megabytes for one image.
constexpr int64_t kMaxSide = 4096;

bool has_colorkey(SDL_Surface *s) {
    return SDL_HasColorKey(s) == SDL_TRUE;
}

// True when `s` can be zoomed, tinted and faded as it is: 32-bit in the prepared layout's
// channel order, without a colour key, and with per-pixel alpha where `need_alpha`.
bool usable_as_is(SDL_Surface *s, const SDL_PixelFormat *display, bool need_alpha) {
    const SDL_PixelFormat *f = s->format;
    const px::Layout l = px::rgba_layout(display);
    if (f->BytesPerPixel != 4 || f->Rmask != l.r || f->Gmask != l.g || f->Bmask != l.b ||
        has_colorkey(s))
        return false;
    return !need_alpha || f->Amask == l.a;
}

// The shape zoomed by (fx, fy), read from an RGBA copy when it is not usable as it is; null
// if SDL fails.
SurfacePtr zoomed(const PinnedSurface &shape, const SDL_PixelFormat *display, bool need_alpha,
                  double fx, double fy) {
    if (usable_as_is(shape.sdl(), display, need_alpha))
        return zoom(shape, fx, fy);
    SurfacePtr copy = rgba_copy(shape.sdl(), display);
    return copy ? zoom(PinnedSurface::made_here(copy.get()), fx, fy) : nullptr;
}

// `s` itself when usable as it is, else an RGBA copy held in `holder`; null if SDL fails.
SDL_Surface *workable(SDL_Surface *s, const SDL_PixelFormat *display, bool need_alpha,
                      SurfacePtr &holder) {
    if (usable_as_is(s, display, need_alpha))
        return s;
    holder = rgba_copy(s, display);
    return holder.get();
}

// Every byte of the surface lowered by 255 - alpha (byte alpha 0 to 255), saturating:
// fainter for additive drawing.
void fade_additive(SDL_Surface *s, uint32_t alpha) {
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return;
    if (s->pixels != nullptr)
        satusub(static_cast<uint8_t *>(s->pixels), s->pitch * s->h, (255u - alpha) * 0x01010101u);
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
}

// The faded image for additive drawing: converted to the display's format, then darkened.
SurfacePtr additive_fade(SDL_Surface *n, SDL_Surface *screen, uint32_t alpha) {
    SurfacePtr converted(SDL_ConvertSurface(n, screen->format, 0));
    if (converted)
        fade_additive(converted.get(), alpha);
    return converted;
}

// Tinted with `colour` in place; white leaves the image as it is and is skipped.
void tint(SDL_Surface *n, uint32_t colour) {
    if (colour != 0xFFFFFFu)
        Tint_Surface(PinnedSurface::made_here(n), colour);
}

// Turned by the key angle itself, whole degrees (a key angle of 4080 is not taken as 120:
// SDL_gfx's sines of the two differ in the last bits, and so may a few pixels).
SurfacePtr rotated(SurfacePtr n, int32_t angle) {
    if (!n || angle == 0)
        return n;
    return rotoscale(PinnedSurface::made_here(n.get()), 1.0, 1.0, angle);
}

// Blits `img` centred on (x0, y0) with the type's blend mode (flagged_blit), unless it lies
// wholly off the display. Positions are 64-bit until they are known to be on screen, so a
// far-away particle neither wraps onto the screen nor reaches SDL's own overflowing arithmetic.
// An unexpected mode is reported after the blit: writing to sys.stdout runs Python code,
// which may replace the display or empty the cache the image came from. True if it wrote.
bool blit_centred(const PinnedSurface &image, int64_t x0, int64_t y0, const DrawContext &ctx,
                  int blend) {
    SDL_Surface *screen = ctx.screen, *img = image.sdl();
    const int64_t x = x0 - (img->w >> 1), y = y0 - (img->h >> 1);
    if (px::blend_mode_flatten(blend)) { // flagged_blit's additive path, clipped there
        ctx.adder.blit(image, x, y);
        return false;
    }
    if (x >= screen->w || y >= screen->h || x + img->w <= 0)
        return false;
    if (y + img->h > 0) {
        SDL_Rect r{int(x), int(y), img->w, img->h};
        flagged_blit(image, ctx.display, &r, 0);
    }
    if (blend == 0)
        return false;
    report_blend_mode(blend);
    return true;
}

// The particle's tint at `pos` (desired_tint). One colour for the whole life is that colour
// at every position from 0 to 1, whose weights lie in 0..256: blend(c, c, w) == c & 0xFFFFFF.
uint32_t tint_at(const CParticle &p, float pos) {
    if (p.startcolor == p.halfcolor && p.halfcolor == p.endcolor && pos >= 0.0f && pos <= 1.0f)
        return p.startcolor & 0xFFFFFFu;
    return px::desired_tint(p.startcolor, p.halfcolor, p.endcolor, pos);
}

// usable_as_is(s, display, false), remembered in the shape's entry when it has one.
bool adds_as_is(SDL_Surface *s, const SDL_PixelFormat *display, DrawContext::Shape *known) {
    if (known == nullptr)
        return usable_as_is(s, display, false);
    if (known->as_is < 0)
        known->as_is = usable_as_is(s, display, false) ? 1 : 0;
    return known->as_is == 1;
}

// The frame of a sprite for a particle's age: the first one, or with animation one frame per
// step (looping), or the whole animation stretched over the particle's life.
int32_t frame_for_age(const CParticle &p, const ParticleType &t, Py_ssize_t frames) {
    if (!t.animate)
        return 0;
    const int64_t life = std::max<int64_t>(1, trunc_int(p.lifespan));
    const int64_t age = std::clamp<int64_t>(life - int64_t(p.ttl) - 1, 0, life - 1);
    if (t.stretch) // the first drawn step shows frame 0, the last drawn one the last frame
        return int32_t(
            std::min<int64_t>(frames - 1, age * frames / std::max<int64_t>(1, life - 1)));
    return int32_t(age % frames);
}

// `o` pinned into `out` when it is a Surface of the host's type with its SDL surface; the
// particle's type holds it.
bool surface_object(PyObject *o, PyTypeObject *surface_type, PinnedSurface &out) {
    if (surface_type == nullptr || !PyObject_TypeCheck(o, surface_type))
        return false;
    try {
        out = pin_held(o, "particle shape");
        return true;
    } catch (const PyErrorSet &) { // a Surface whose SDL surface is gone draws nothing
        PyErr_Clear();
        return false;
    }
}

} // namespace

SurfacePtr rgba_copy(SDL_Surface *s, const SDL_PixelFormat *display) {
    const px::Layout l = px::rgba_layout(display);
    SurfacePtr n(SDL_CreateRGBSurface(0, s->w, s->h, 32, l.r, l.g, l.b, l.a));
    if (!n)
        return n;
    // A copy, not a blend: colour-keyed pixels are skipped and stay transparent black, and
    // the others keep their own alpha (opaque where the shape has none).
    SDL_FillRect(n.get(), nullptr, 0);
    SDL_BlendMode mode;
    SDL_GetSurfaceBlendMode(s, &mode);
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    const int rc = SDL_BlitSurface(s, nullptr, n.get(), nullptr);
    SDL_SetSurfaceBlendMode(s, mode);
    if (rc != 0)
        n.reset();
    return n;
}

bool resolve_source(const CParticle &p, PyTypeObject *surface_type, Source &out) {
    const ParticleType &t = *p.pt;
    PyObject *shape = t.shape;
    if (shape == nullptr)
        return false;
    if (Py_IS_TYPE(shape, &ZelSprite_Type)) {
        PyObject *frames = reinterpret_cast<ZelSprite *>(shape)->subimages;
        if (frames == nullptr || !PyList_Check(frames) || PyList_GET_SIZE(frames) == 0)
            return false;
        const int32_t frame = frame_for_age(p, t, PyList_GET_SIZE(frames));
        out.frame = frame;
        return surface_object(PyList_GET_ITEM(frames, frame), surface_type, out.surface);
    }
    out.frame = -1;
    return surface_object(shape, surface_type, out.surface);
}

DrawContext::Shape &DrawContext::look_up(Shape &e, const ParticleType &t) {
    e.type = &t;
    e.shape = t.shape;
    e.surface = PinnedSurface::none();
    e.as_is = -1;
    surface_object(t.shape, surface_type, e.surface);
    return e;
}

bool render(CParticle &p, int dx, int dy, DrawContext &ctx) {
    ParticleType &t = *p.pt;
    SDL_Surface *const screen = ctx.screen;
    // The shape lives as long as the type, which the particle holds; Python code runs only in
    // the messages written after the last use of anything taken from it.
    Source src;
    DrawContext::Shape *known = nullptr;
    if (t.shape != nullptr && !Py_IS_TYPE(t.shape, &ZelSprite_Type)) {
        known = &ctx.shape_of(t);
        if (!known->surface)
            return false;
        src.frame = -1;
    } else if (!resolve_source(p, ctx.surface_type, src)) {
        return false;
    }
    const PinnedSurface &shape = known ? known->surface : src.surface;
    SDL_Surface *S = shape.sdl();

    const float pos = float(double(p.ttl) / double(p.lifespan));
    const uint32_t colour = tint_at(p, pos);
    // An alpha above 1.0 would give bytes above 255, which wrap to near transparency.
    const uint32_t alpha =
        std::min<uint32_t>(255u, px::desired_alpha(t.startalpha, t.halfalpha, t.endalpha, pos));

    const int32_t W = S->w, H = S->h;
    int64_t w, h;
    bool resized;
    if (t.size_wiggle == 0.0f) {
        w = trunc_int(float(float(W) * t.size_xscale) * p.size);
        h = trunc_int(p.size * float(float(H) * t.size_yscale));
        resized = w != W || h != H;
    } else {
        w = trunc_int(float(float(W) * p.size) * t.size_xscale);
        h = trunc_int(float(p.size * float(H)) * t.size_yscale);
        resized = true;
    }
    if (w == 0 || h == 0 || std::abs(w) > kMaxSide || std::abs(h) > kMaxSide)
        return false;
    const float fx = float(dx) + p.x, fy = float(dy) + p.y;
    if (std::isnan(fx) || std::isnan(fy)) // nowhere (an infinite speed): not at the origin
        return false;
    const int64_t x0 = trunc_int(fx), y0 = trunc_int(fy);
    const bool additive = t.blend != 0;
    const SDL_PixelFormat *display = screen->format;

    CacheKey key{int32_t(w), int32_t(h), colour, alpha, 0, src.frame, CacheKey::kWithAngle};
    if (resized)
        key.angle = trunc_int(p.angle) & 0xFF0;
    else if (alpha != 255)
        key.angle = trunc_int(p.angle);
    else if (colour == 0xFFFFFFu && (!additive || adds_as_is(S, display, known))) {
        return blit_centred(shape, x0, y0, ctx, t.blend); // the shape itself, unrotated
    } else
        key.length = CacheKey::kWithoutAngle; // opaque: unrotated, so no angle in the key

    if (SDL_Surface *hit = t.cache.find(key))
        return blit_centred(PinnedSurface::made_here(hit), x0, y0, ctx, t.blend);

    SurfacePtr n;
    if (resized) {
        n = zoomed(shape, display, !additive, double(w) / double(W), double(h) / double(H));
        if (!n)
            return false;
        tint(n.get(), colour);
        if (alpha <= 254) {
            if (additive)
                n = additive_fade(n.get(), screen, alpha);
            else
                Translucentify(PinnedSurface::made_here(n.get()), int(alpha));
        }
        n = rotated(std::move(n), key.angle);
    } else if (alpha != 255) {
        if (additive) {
            SurfacePtr holder;
            SDL_Surface *P = workable(S, display, false, holder);
            if (P != nullptr)
                n.reset(SDL_ConvertSurface(P, display, 0));
        } else {
            n = rgba_copy(S, display); // keeps per-pixel alpha for the fade
        }
        if (!n) {
            PySys_WriteStderr("Error reformatting shapesurf: %s\n", SDL_GetError());
            return true;
        }
        tint(n.get(), colour);
        if (additive)
            fade_additive(n.get(), alpha);
        else
            Translucentify(PinnedSurface::made_here(n.get()), int(alpha));
        n = rotated(std::move(n), key.angle);
    } else {
        n = rgba_copy(S, display);
        if (n)
            tint(n.get(), colour);
    }
    if (!n)
        return false;
    return blit_centred(PinnedSurface::made_here(t.cache.insert(key, std::move(n))), x0, y0, ctx,
                        t.blend);
}

} // namespace qv::part
