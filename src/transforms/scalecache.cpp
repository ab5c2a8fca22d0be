// sprite_scalecache_add: mirror, then size and rotation (a uniform scale folded into the
// rotation), then colour, then alpha or flattening, then the store. Each step that changes
// pixels works on a private image; an untouched image stays shared with the sprite. Python
// code runs between the steps (each wrapping of a result allocates, "copy" is a method call),
// so each step pins the image afresh for its own pixel work, and a result is handed on as
// made here until it is wrapped.
#include "transforms/scalecache.h"
#include "module/state.h"
#include "module/names.h"
#include "pixels/blit.h"
#include "transforms/flip.h"
#include "transforms/recolour.h"
#include "transforms/scale.h"

#include <cstdlib>

namespace qv {

namespace {

// The image being built: a pygame Surface, whether it is this call's own, and what names it
// in an error.
struct Image {
    Owned obj;
    bool own = false;
    const char *what = "sprite subimage";

    // The image as it stands now, for SDL's work or for pixels the module writes.
    Pinned pinned(PinFor use = PinFor::sdl) const { return pin(obj.get(), what, use); }

    void take(SurfacePtr s) {
        obj = surface_new(std::move(s));
        own = true;
        what = "transformed subimage";
    }
    // Replaces a shared image by a copy from its "copy" method.
    void make_private() {
        if (own)
            return;
        obj = Owned::check(PyObject_CallMethodNoArgs(obj.get(), names().copy));
        own = true;
        what = "copy of the subimage";
    }
};

// Raises pygame.error for an SDL step that gave no surface.
SurfacePtr made(SurfacePtr s, const char *what) {
    if (!s)
        raise_sdl_error(what);
    return s;
}

// Step 1: the source, item `subimg` of the sprite's subimages; "sequence error." is written
// when there is none.
Image source_subimage(ZelSprite *spr, int subimg) {
    // Held for the lookup: the sequence's __len__ or __getitem__ may replace spr.subimages.
    Owned frames = Owned::ref(spr->subimages);
    PyObject *item = frames ? PySequence_GetItem(frames.get(), subimg) : nullptr;
    if (item == nullptr) {
        PySys_WriteStderr("sequence error.\n");
        if (!frames)
            raise(PyExc_TypeError, "sprite_scalecache_add() argument 'spr' must have subimages");
        if (PyErr_ExceptionMatches(PyExc_IndexError)) {
            PyErr_Clear();
            raise(PyExc_IndexError, "sprite_scalecache_add() argument 'subimg' is out of range: %d",
                  subimg);
        }
        throw_error();
    }
    Image image{Owned::steal(item)};
    image.pinned(); // refused here, before any step, if it is no Surface
    return image;
}

// Step 2: a negative size mirrors in that direction. The colour key is kept so that a
// keyed sprite stays transparent when mirrored.
void mirror(Image &image, long w, long h) {
    FlipFn flip = w < 0 && h < 0 ? flip_vh : h < 0 ? flip_v : w < 0 ? flip_h : nullptr;
    if (flip == nullptr)
        return;
    SurfacePtr flipped = [&] {
        // Pin: the image, for reading.
        const Pinned source = image.pinned();
        // Pixels: the mirrored copy, keyed as the image.
        SurfacePtr made = flip(source);
        if (!made) {
            require_32bit(source.sdl(), "sprite subimage to mirror");
            raise_sdl_error("cannot mirror the subimage");
        }
        if (!copy_colorkey(source.sdl(), made.get()))
            raise_sdl_error("cannot key the mirrored subimage");
        return made;
    }();
    image.take(std::move(flipped));
}

// Rotation fills the corners of its larger result with zero pixels, and SDL_gfx drops the
// colour key: without an alpha channel both would draw black. Such an image is rotated
// from a per-pixel alpha copy.
SurfacePtr rotate(const PinnedSurface &image, double zoom_factor, int degrees) {
    const SDL_Surface *s = image.sdl();
    if (s->format->Amask != 0 && s->format->BytesPerPixel == 4)
        return rotoscale(image, zoom_factor, zoom_factor, degrees);
    SurfacePtr with_alpha =
        made(alpha_copy(image, screen()->format), "cannot give the subimage alpha");
    return rotoscale(PinnedSurface::made_here(with_alpha.get()), zoom_factor, zoom_factor, degrees);
}

// Step 3: size |w| x |h| and rotation; one zoom at most, a uniform one inside the rotation.
void size_and_rotate(Image &image, long w, long h, int clockwise) {
    SurfacePtr result = [&]() -> SurfacePtr {
        // Pin: the image, for reading, and the factors checked against its size.
        const Pinned source = image.pinned();
        const SDL_Surface *s = source.sdl();
        if (s->w == 0 || s->h == 0)
            return nullptr; // nothing to scale or turn
        bool resized = w != s->w || h != s->h;
        float fx = float(w) / float(s->w), fy = float(h) / float(s->h);
        require_zoom(source, fx, fy, clockwise != 0, "sprite_scalecache_add()");
        // Pixels: one zoom at most, a uniform one inside the rotation.
        if (clockwise != 0 && resized && fx != fy) {
            SurfacePtr zoomed = made(zoom(source, fx, fy), "cannot zoom the subimage");
            return made(rotate(PinnedSurface::made_here(zoomed.get()), 1.0, clockwise),
                        "cannot rotate the subimage");
        }
        if (clockwise != 0)
            return made(rotate(source, resized ? fx : 1.0, clockwise),
                        "cannot rotate the subimage");
        if (resized)
            return made(zoom(source, fx, fy), "cannot zoom the subimage");
        return nullptr;
    }();
    if (result)
        image.take(std::move(result));
}

// Step 4: the colour multiplies the image's colour channels (see tint_multiply). The
// display is read afresh after each step that can run Python code (copy() or a finaliser
// may replace or close it), and the copy is checked for 4-byte pixels itself.
void colour(Image &image, int colori) {
    if (colori == state().COLOR_WHITE)
        return;
    if (image.pinned().sdl()->format->BytesPerPixel == 4)
        image.make_private();
    SurfacePtr copy = [&]() -> SurfacePtr {
        const Pinned source = image.pinned();
        if (source.sdl()->format->BytesPerPixel == 4)
            return nullptr;
        return made(alpha_copy(source, screen()->format), "cannot copy the subimage");
    }();
    if (copy)
        image.take(std::move(copy));
    // Pin: the private 32-bit image, locked for its pixels.
    const Pinned target = image.pinned(PinFor::pixels);
    uint8_t r, g, b;
    SDL_GetRGB(uint32_t(colori), screen()->format, &r, &g, &b);
    // Pixels: the tint.
    tint_multiply(target, r, g, b);
}

// Step 5 with `flatten`: a plain 32-bit per-pixel alpha image; a fade is its alpha mod,
// applied by SDL once when the image is blitted.
void flatten_image(Image &image, int alpha) {
    try {
        SurfacePtr flat =
            made(alpha_copy(image.pinned(), screen()->format), "cannot flatten the image");
        if (alpha != 255)
            SDL_SetSurfaceAlphaMod(flat.get(), uint8_t(alpha & 0xFF));
        image.take(std::move(flat));
    } catch (const PyErrorSet &) {
        PySys_WriteStderr("No source?\n");
        throw;
    }
}

// Step 5 without `flatten`: a per-pixel alpha image has its alphas scaled (and alpha mod
// 255, so the fade is applied once); one without alpha channel fades by its alpha mod.
void fade(Image &image, int alpha) {
    if (alpha == 255)
        return;
    image.make_private();
    // Pin: the private image.
    const Pinned target = image.pinned();
    SDL_Surface *s = target.sdl();
    uint8_t a = uint8_t(alpha & 0xFF);
    if (s->format->BytesPerPixel == 4 && s->format->Amask) {
        // Pixels: the alphas scaled, under the lock the image needs.
        SurfaceLock lock(s);
        Translucentify(target, a);
    } else {
        SDL_SetSurfaceAlphaMod(s, a);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    }
}

// A sprite whose cache was dropped by pickling gets a new, empty one.
PyObject *cache_of(ZelSprite *spr) {
    if (spr->scalecache == nullptr)
        spr->scalecache = Owned::check(PyDict_New()).release();
    return spr->scalecache;
}

} // namespace

Owned sprite_scalecache_add(ZelSprite *spr, PyObject *key, int subimg, int w, int h, int clockwise,
                            PyObject *, int colori, int alpha, int flatten) {
    Image image = source_subimage(spr, subimg);
    mirror(image, w, h);
    size_and_rotate(image, std::labs(long(w)), std::labs(long(h)), clockwise);
    colour(image, colori);
    if (flatten)
        flatten_image(image, alpha);
    else
        fade(image, alpha);
    // Held for the store: the key's __hash__ or __eq__ may replace spr.scalecache.
    Owned cache = Owned::ref(cache_of(spr));
    if (PyObject_SetItem(cache.get(), key, image.obj.get()) < 0) {
        PySys_WriteStderr("Error storing item in scalecache.\n");
        throw_error();
    }
    return std::move(image.obj);
}

} // namespace qv
