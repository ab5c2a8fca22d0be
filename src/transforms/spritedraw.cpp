// draw_sprite_ext: the runtime's sprite drawing in C, drawing what the host runtime's own
// draw_sprite_ext draws, from the same scale cache entries:
//
//     frame = int(subimg) % len(sprite.subimages)
//     w, h = int(fw * xscale * view_xscale), int(fh * yscale * view_yscale)   (0: nothing)
//     key = (subimages[frame], w, h, int(angle), display pixel of colour,
//            clamp(int(alpha * 255 + 0.5), 0, 255))
//     image = sprite.scalecache.pop(key), put back last, or sprite_scalecache_add(...), the
//             least recently drawn entry evicted once the cache holds SCALECACHE_LIMIT
//     blit image so that the sprite's origin, scaled, mirrored and turned with the frame,
//     lands on the room point (x, y) mapped through the current view; positions rounded
//     half to even, as Python's round()
#include "transforms/spritedraw.h"

#include "module/args.h"
#include "module/state.h"
#include "module/surface.h"
#include "pixels/blit.h"
#include "module/names.h"
#include "module/truncate.h"
#include "records/roomfields.h"
#include "transforms/scalecache.h"
#include "transforms/transforms.h"
#include "values/zelvar.h"

#include <cmath>

namespace qv {

namespace {

const Signature kSignature{
    "draw_sprite_ext",
    {"sprite", "subimg", "x", "y", "xscale", "yscale", "angle", "colour", "alpha"}};

// int(v) of a double as Python gives it: ValueError for NaN, OverflowError past the C int.
int int_of(double v, const char *what) {
    QV_REQUIRE(!std::isnan(v), PyExc_ValueError, "draw_sprite_ext() %s is NaN", what);
    const double t = std::trunc(v);
    QV_REQUIRE(t >= -2147483648.0 && t <= 2147483647.0, PyExc_OverflowError,
               "draw_sprite_ext() %s is out of range", what);
    return int(t);
}

// A script colour as a colour value (red in the low byte): a number's low 24 bits, or the
// first three items of a sequence, each 0 to 255. Text is neither.
uint32_t colour_value(PyObject *o) {
    o = unwrap_zelvar(o);
    if (PyLong_CheckExact(o)) {
        const unsigned long v = PyLong_AsUnsignedLongMask(o);
        if (v == (unsigned long)-1 && PyErr_Occurred())
            throw_error();
        return uint32_t(v) & 0xFFFFFFu;
    }
    const bool text = PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o);
    if (!text && PyNumber_Check(o) && !PySequence_Check(o))
        return mask_arg(o, kSignature, 7) & 0xFFFFFFu;
    QV_REQUIRE(!text && PySequence_Check(o), PyExc_TypeError,
               "draw_sprite_ext() argument 'colour' must be a number or (r, g, b), not %.200s",
               type_name(o));
    Owned items = Owned::check(PySequence_Tuple(o));
    QV_REQUIRE(PyTuple_GET_SIZE(items.get()) >= 3, PyExc_ValueError,
               "draw_sprite_ext() colour must be a number or (r, g, b), not %.200s", type_name(o));
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const long long channel =
            int_arg(PyTuple_GET_ITEM(items.get(), i), kSignature, 7, LLONG_MIN, LLONG_MAX);
        QV_REQUIRE(channel >= 0 && channel <= 255, PyExc_ValueError,
                   "draw_sprite_ext() colour channel %lld is outside 0 to 255", channel);
        value |= uint32_t(channel) << (8 * i);
    }
    return value;
}

// The frames of a sprite that is not a record: AttributeError naming the argument when it has
// none, since any object can be passed here.
Owned frames_of(PyObject *sprite, PyObject *name) {
    Owned frames = Owned::steal(PyObject_GetAttr(sprite, name));
    if (!frames) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        raise(PyExc_AttributeError,
              "draw_sprite_ext() argument 'sprite' must be a sprite with subimages, not %.200s",
              type_name(sprite));
    }
    return frames;
}

long int_attr(PyObject *o, PyObject *name) {
    Owned value = attr(o, name);
    const long v = PyLong_AsLong(value.get());
    if (v == -1 && PyErr_Occurred())
        throw_error();
    return v;
}

// Removes `key` from the exact dict `cache` and gives its value, or null when it is missing.
Owned pop_exact(PyObject *cache, PyObject *key) {
#if PY_VERSION_HEX >= 0x030D0000
    PyObject *value = nullptr;
    check(PyDict_Pop(cache, key, &value));
    return Owned::steal(value);
#else
    Owned hit = Owned::ref(PyDict_GetItemWithError(cache, key));
    if (!hit) {
        if (PyErr_Occurred())
            throw_error();
        return hit;
    }
    check(PyDict_DelItem(cache, key));
    return hit;
#endif
}

// The cached image for `key`, moved to the end of the cache (a dict keeps insertion order, so
// its first key is the least recently drawn), or null when the cache (a dict, or None after
// pickling) lacks it.
Owned cached(PyObject *cache, PyObject *key) {
    if (cache == Py_None)
        return Owned();
    if (PyDict_CheckExact(cache)) {
        Owned hit = pop_exact(cache, key);
        if (hit)
            check(PyDict_SetItem(cache, key, hit.get()));
        return hit;
    }
    Owned hit = Owned::check(PyObject_CallMethodObjArgs(cache, names().pop, key, Py_None, nullptr));
    if (hit.get() == Py_None)
        return Owned();
    check(PyObject_SetItem(cache, key, hit.get()));
    return hit;
}

// Makes room in a full cache by dropping its oldest entry.
void evict_oldest(PyObject *cache) {
    if (!PyDict_CheckExact(cache))
        return;
    Py_ssize_t limit = 512;
    Owned configured = Owned::steal(PyObject_GetAttr(zelapi, names().SCALECACHE_LIMIT));
    if (configured) {
        limit = PyLong_AsSsize_t(configured.get());
        if (limit == -1 && PyErr_Occurred())
            throw_error();
    } else {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
    }
    if (PyDict_GET_SIZE(cache) < limit || PyDict_GET_SIZE(cache) == 0)
        return;
    Py_ssize_t pos = 0;
    PyObject *first, *value;
    if (PyDict_Next(cache, &pos, &first, &value)) {
        Owned key = Owned::ref(first);
        check(PyDict_DelItem(cache, key.get()));
    }
}

// Python's round() of a double: halves to even.
int64_t round_even(double v) {
    return trunc_i64(std::nearbyint(v));
}

} // namespace

void draw_sprite_ext(PyObject *const args[9]) {
    const Names &n = names();
    PyObject *sprite = args[0];
    int subimg = 0;
    double x = 0, y = 0, xscale = 0, yscale = 0, angle = 0, alpha = 0;
    convert_arg(args[1], kSignature, 1, subimg);
    convert_arg(args[2], kSignature, 2, x);
    convert_arg(args[3], kSignature, 3, y);
    convert_arg(args[4], kSignature, 4, xscale);
    convert_arg(args[5], kSignature, 5, yscale);
    convert_arg(args[6], kSignature, 6, angle);
    convert_arg(args[8], kSignature, 8, alpha);

    const bool record = Py_IS_TYPE(sprite, &ZelSprite_Type);
    ZelSprite *spr = reinterpret_cast<ZelSprite *>(sprite);
    Owned frames =
        record && spr->subimages ? Owned::ref(spr->subimages) : frames_of(sprite, n.subimages);
    const Py_ssize_t count = PyObject_Size(frames.get());
    if (count < 0)
        throw_error();
    if (count == 0) {
        Owned name = record && spr->name ? Owned::ref(spr->name)
                                         : Owned::check(PyObject_GetAttrString(sprite, "name"));
        raise(PyExc_IndexError, "draw_sprite_ext(): sprite %R has no frames to draw", name.get());
    }
    Py_ssize_t frame = subimg % count;
    if (frame < 0)
        frame += count;
    Owned frame_obj = Owned::check(PySequence_GetItem(frames.get(), frame));
    SDL_Surface *fs = surface_of(frame_obj.get(), "sprite subimage");

    const ViewMap view = current_view_or_identity();
    xscale *= view.xscale;
    yscale *= view.yscale;
    x = (x - view.xview) * view.xscale + view.xport;
    y = (y - view.yview) * view.yscale + view.yport;
    const int w = int_of(double(fs->w) * xscale, "width");
    const int h = int_of(double(fs->h) * yscale, "height");
    if (w == 0 || h == 0)
        return;
    const int clockwise = int_of(angle, "angle");
    SDL_Surface *display = screen();
    const uint32_t rgb = colour_value(args[7]);
    const uint32_t colori = SDL_MapRGB(display->format, Uint8(rgb & 0xFF), Uint8((rgb >> 8) & 0xFF),
                                       Uint8((rgb >> 16) & 0xFF));
    QV_REQUIRE(!std::isnan(alpha), PyExc_ValueError, "draw_sprite_ext() alpha is NaN");
    const int opacity = int(std::fmin(255.0, std::fmax(0.0, std::trunc(alpha * 255 + 0.5))));

    Owned key = Owned::check(PyTuple_New(6));
    Py_INCREF(frame_obj.get());
    PyTuple_SET_ITEM(key.get(), 0, frame_obj.get());
    const long long parts[5] = {w, h, clockwise, (long long)colori, opacity};
    for (int i = 0; i < 5; ++i)
        PyTuple_SET_ITEM(key.get(), i + 1, Owned::check(PyLong_FromLongLong(parts[i])).release());
    Owned cache = record ? Owned::ref(spr->scalecache ? spr->scalecache : Py_None)
                         : Owned::steal(PyObject_GetAttr(sprite, n.scalecache));
    if (!cache) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        cache = Owned::none();
    }
    Owned image = cached(cache.get(), key.get());
    if (!image) {
        QV_REQUIRE(record, PyExc_TypeError,
                   "draw_sprite_ext() argument 'sprite' must be quorvel.ZelSprite, not %.200s",
                   type_name(sprite));
        if (cache.get() != Py_None)
            evict_oldest(cache.get());
        image = sprite_scalecache_add(spr, key.get(), int(frame), w, h, clockwise, args[7],
                                      int32_t(colori), opacity, 0);
    }
    SDL_Surface *is = surface_of(image.get(), "cached sprite image");

    // The origin, scaled and mirrored with the frame, turned about the frame's centre.
    const long xorigin = record ? spr->xorigin : int_attr(sprite, n.xorigin);
    const long yorigin = record ? spr->yorigin : int_attr(sprite, n.yorigin);
    double ox = double(xorigin) * std::fabs(xscale);
    double oy = double(yorigin) * std::fabs(yscale);
    if (xscale < 0)
        ox = std::abs(w) - ox;
    if (yscale < 0)
        oy = std::abs(h) - oy;
    if (clockwise) {
        const double dx = ox - std::abs(w) / 2.0, dy = oy - std::abs(h) / 2.0;
        const double turn = double(clockwise) * (M_PI / 180.0);
        ox = is->w / 2.0 + dx * std::cos(turn) + dy * std::sin(turn);
        oy = is->h / 2.0 - dx * std::sin(turn) + dy * std::cos(turn);
    }
    const int64_t px = round_even(x - ox), py = round_even(y - oy);
    // The cache call may have run Python code: the display is read again. pygame's blit
    // places the image, as the host's drawing does (its alpha blending is its own).
    display = screen();
    if (px >= display->w || py >= display->h || px + is->w <= 0 || py + is->h <= 0)
        return;
    // A per-pixel alpha image onto the opaque display: pygame's blend, by the module's kernels.
    if (!alpha_over_blit(is, display, int(px), int(py)))
        pygame_blit(g_screen_pyobj, image.get(), int(px), int(py));
}

bool is_own_draw_sprite_ext(PyObject *fn) {
    return PyCFunction_Check(fn) && reinterpret_cast<void (*)()>(PyCFunction_GET_FUNCTION(fn)) ==
                                        reinterpret_cast<void (*)()>(py_draw_sprite_ext);
}

} // namespace qv

// draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha)
PyObject *py_draw_sprite_ext(PyObject *, PyObject *const *args, Py_ssize_t nargs) {
    return qv::guard([&] {
        check_arg_count(qv::kSignature, nargs);
        qv::draw_sprite_ext(args);
        return qv::Owned::none();
    });
}
