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
#include "pixels/place_py.h"
#include "module/names.h"
#include "module/truncate.h"
#include "records/roomfields.h"
#include "transforms/scalecache.h"
#include "transforms/transforms.h"
#include "values/zelvar.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

} // namespace

uint32_t colour_value(PyObject *colour) {
    // Held: a sequence's iteration runs Python code that may drop the variable's cell.
    const Owned held = Owned::ref(unwrap_zelvar(colour));
    PyObject *o = held.get();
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
               "draw_sprite_ext() argument 'colour' must be a number or (r, g, b), not %.200s",
               type_name(o));
    uint32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        const long long channel =
            int_arg(PyTuple_GET_ITEM(items.get(), i), kSignature, 7, LLONG_MIN, LLONG_MAX);
        QV_REQUIRE(channel >= 0 && channel <= 255, PyExc_ValueError,
                   "draw_sprite_ext() argument 'colour' channel %lld is outside 0 to 255", channel);
        value |= uint32_t(channel) << (8 * i);
    }
    return value;
}

namespace {

// The frames of a sprite that is not a record: AttributeError naming the argument when it has
// none, since any object can be passed here.
Owned frames_of(PyObject *sprite, PyObject *name) {
    Owned frames = Owned::steal(PyObject_GetAttr(sprite, name));
    if (!frames) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        // A record whose field is empty is an AttributeError; any other object is of the
        // wrong kind.
        raise(Py_IS_TYPE(sprite, &ZelSprite_Type) ? PyExc_AttributeError : PyExc_TypeError,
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

// Moves `key` of the exact dict `cache` to its end and gives its value, or null when it is
// missing. The key is hashed once where the interpreter lets the hash be handed on.
Owned move_to_end_exact(PyObject *cache, PyObject *key) {
#if PY_VERSION_HEX >= 0x030D0000
    PyObject *value = nullptr;
    check(PyDict_Pop(cache, key, &value));
    Owned hit = Owned::steal(value);
    if (hit)
        check(PyDict_SetItem(cache, key, hit.get()));
#else
    const Py_hash_t hash = PyObject_Hash(key);
    if (hash == -1)
        throw_error();
    Owned hit = Owned::ref(_PyDict_GetItem_KnownHash(cache, key, hash));
    if (!hit) {
        if (PyErr_Occurred())
            throw_error();
        return hit;
    }
    check(_PyDict_DelItem_KnownHash(cache, key, hash));
    check(_PyDict_SetItem_KnownHash(cache, key, hit.get(), hash));
#endif
    return hit;
}

// The cached image for `key`, moved to the end of the cache (a dict keeps insertion order, so
// its first key is the least recently drawn), or null when the cache (a dict, or None after
// pickling) lacks it.
Owned cached(PyObject *cache, PyObject *key) {
    if (cache == Py_None)
        return Owned();
    if (PyDict_CheckExact(cache))
        return move_to_end_exact(cache, key);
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
    Owned configured = Owned::steal(
        PyObject_GetAttr(host_module(HostModule::zelapi).get(), names().SCALECACHE_LIMIT));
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

// The frame `subimg` of the sprite's frames, counted modulo their number; `index` is set to
// its place.
Owned frame_of(PyObject *sprite, int subimg, Py_ssize_t &index) {
    const bool record = Py_IS_TYPE(sprite, &ZelSprite_Type);
    ZelSprite *spr = reinterpret_cast<ZelSprite *>(sprite);
    Owned frames = record && spr->subimages ? Owned::ref(spr->subimages)
                                            : frames_of(sprite, names().subimages);
    const Py_ssize_t count = check(PyObject_Size(frames.get()));
    if (count == 0) {
        Owned name = record && spr->name ? Owned::ref(spr->name) : attr(sprite, names().name);
        raise(PyExc_IndexError, "draw_sprite_ext(): sprite %R has no frames to draw", name.get());
    }
    index = subimg % count;
    if (index < 0)
        index += count;
    return Owned::check(PySequence_GetItem(frames.get(), index));
}

// The sprite's scale cache: a record's field, or the attribute of another sprite (None when
// it has none).
Owned cache_of(PyObject *sprite) {
    if (Py_IS_TYPE(sprite, &ZelSprite_Type)) {
        PyObject *cache = reinterpret_cast<ZelSprite *>(sprite)->scalecache;
        return Owned::ref(cache ? cache : Py_None);
    }
    Owned cache = Owned::steal(PyObject_GetAttr(sprite, names().scalecache));
    if (!cache) {
        if (!PyErr_ExceptionMatches(PyExc_AttributeError))
            throw_error();
        PyErr_Clear();
        cache = Owned::none();
    }
    return cache;
}

// The top left corner of the image on the display: the sprite's origin, scaled and mirrored
// with the frame and turned about the frame's centre, lands on (x, y).
struct Placement {
    double x, y, xscale, yscale;
    long xorigin, yorigin;
    int w, h, clockwise;

    // The corner (left, top) for the transformed image.
    std::pair<int64_t, int64_t> corner(const SDL_Surface *image) const {
        const auto [ox, oy] = origin(image);
        return {round_even(x - ox), round_even(y - oy)};
    }

    // True when the image, whatever its exact size, lies wholly off a display of dw x dh:
    // known before it is looked up or made. Unturned, the image's centre follows from the
    // origin as in origin(), and its half extents from the frame's size |w| x |h| (the zoom may
    // round a pixel either way). Turned, the centre lies within the origin's distance from the
    // frame's centre of (x, y), whatever the angle, and the image within the half diagonal of
    // its centre: a bound without the angle's sine and cosine. Two pixels of margin for the
    // rounding of both.
    bool wholly_off(double dw, double dh) const {
        const auto [ox, oy] = unturned_origin();
        const double aw = width(), ah = height();
        double cx = x - ox + aw / 2, cy = y - oy + ah / 2, hx = aw / 2 + 2, hy = ah / 2 + 2;
        if (clockwise) {
            const double dx = ox - aw / 2, dy = oy - ah / 2;
            cx = x;
            cy = y;
            hx = hy = std::sqrt(dx * dx + dy * dy) +
                      std::sqrt((aw + 2) * (aw + 2) + (ah + 2) * (ah + 2)) / 2 + 2;
        }
        return cx - hx >= dw || cy - hy >= dh || cx + hx <= 0 || cy + hy <= 0;
    }

  private:
    // |w| and |h| as doubles: a scale of -2^31 gives a size of INT_MIN, whose int negation
    // overflows.
    double width() const { return std::fabs(double(w)); }
    double height() const { return std::fabs(double(h)); }

    // The origin scaled and mirrored with the frame, in the unturned |w| x |h| image.
    std::pair<double, double> unturned_origin() const {
        double ox = double(xorigin) * std::fabs(xscale);
        double oy = double(yorigin) * std::fabs(yscale);
        if (xscale < 0)
            ox = width() - ox;
        if (yscale < 0)
            oy = height() - oy;
        return {ox, oy};
    }

    // The origin in the transformed image, turned about the frame's centre.
    std::pair<double, double> origin(const SDL_Surface *image) const {
        auto [ox, oy] = unturned_origin();
        if (clockwise) {
            const double dx = ox - width() / 2.0, dy = oy - height() / 2.0;
            const double turn = double(clockwise) * (M_PI / 180.0);
            ox = image->w / 2.0 + dx * std::cos(turn) + dy * std::sin(turn);
            oy = image->h / 2.0 - dx * std::sin(turn) + dy * std::cos(turn);
        }
        return {ox, oy};
    }
};

// Blits the pinned image at its place on the pinned display as pygame's blit draws it.
void blit_placed(const Pinned &display, const Pinned &image, const Placement &at) {
    const auto [x, y] = at.corner(image.sdl());
    px::place_image(image, display, x, y, px::BlitAs::pygame);
}

} // namespace

Owned cache_key(PyObject *frame, const long long (&parts)[5]) {
    Owned key = Owned::check(PyTuple_New(6));
    PyTuple_SET_ITEM(key.get(), 0, Owned::ref(frame).release());
    for (int i = 0; i < 5; ++i)
        PyTuple_SET_ITEM(key.get(), i + 1, Owned::check(PyLong_FromLongLong(parts[i])).release());
    return key;
}

Owned CacheKeys::key(PyObject *frame, const long long (&parts)[5]) {
    if (!slots_)
        grow();
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(frame));
    for (long long part : parts)
        h = (h ^ uint64_t(part)) * 0x9E3779B97F4A7C15ull;
    size_t i = home(h);
    for (; slots_[i].key; i = (i + 1) & (capacity_ - 1))
        if (slots_[i].frame == frame && std::equal(parts, parts + 5, slots_[i].parts))
            return Owned::ref(slots_[i].key.get());
    // Building the key can run Python code (a collection), but no pass draws with this table
    // meanwhile (`busy`), so slot i is still the empty one found.
    Owned made = cache_key(frame, parts);
    Slot &slot = slots_[i];
    slot.key = Owned::ref(made.get());
    slot.frame = frame;
    slot.hash = h;
    std::copy(parts, parts + 5, slot.parts);
    if (++count_ * 2 > capacity_)
        grow();
    return made;
}

void CacheKeys::grow() {
    const size_t old_capacity = capacity_;
    std::unique_ptr<Slot[]> old = std::move(slots_);
    capacity_ = old_capacity ? old_capacity * 2 : 512;
    slots_ = std::make_unique<Slot[]>(capacity_);
    for (size_t j = 0; j < old_capacity; ++j) {
        if (!old[j].key)
            continue;
        size_t i = home(old[j].hash);
        while (slots_[i].key)
            i = (i + 1) & (capacity_ - 1);
        slots_[i] = std::move(old[j]);
    }
}

void CacheKeys::release_unshared() {
    // A key released leaves a hole that the keys after it in its run close (backward-shift
    // deletion), so a look-up never stops early; the slot is then looked at again.
    const size_t mask = capacity_ - 1;
    for (size_t i = 0; i < capacity_;) {
        if (!slots_[i].key || Py_REFCNT(slots_[i].key.get()) != 1) {
            ++i;
            continue;
        }
        Owned released = std::move(slots_[i].key);
        --count_;
        size_t hole = i;
        for (size_t j = (hole + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
            const size_t k = home(slots_[j].hash);
            // Slot j may fill the hole unless its home lies cyclically in (hole, j].
            const bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
            if (!stays) {
                slots_[hole] = std::move(slots_[j]);
                hole = j;
            }
        }
        slots_[hole] = Slot();
        // `released` goes here, and with it maybe its frame, whose finaliser can run Python
        // code; no pass draws with this table meanwhile (`busy`).
    }
}

void draw_sprite_ext(PyObject *const args[9], CacheKeys *keys) {
    if (ArgumentCheck check = argument_check()) [[unlikely]]
        check(args, 9, kSignature);
    SpriteValues values;
    convert_arg(args[1], kSignature, 1, values.subimg);
    convert_arg(args[2], kSignature, 2, values.x);
    convert_arg(args[3], kSignature, 3, values.y);
    convert_arg(args[4], kSignature, 4, values.xscale);
    convert_arg(args[5], kSignature, 5, values.yscale);
    convert_arg(args[6], kSignature, 6, values.angle);
    convert_arg(args[8], kSignature, 8, values.alpha);
    draw_sprite_values(args[0], args[7], values, keys);
}

namespace {

// The placement of a frame of fw x fh drawn with `values` through `view`, up to its origin;
// false when its size is zero, which draws nothing. Throws for a size or angle out of range.
bool place(const SpriteValues &values, const ViewMap &view, int fw, int fh, Placement &at) {
    at.x = (values.x - view.xview) * view.xscale + view.xport;
    at.y = (values.y - view.yview) * view.yscale + view.yport;
    at.xscale = values.xscale * view.xscale;
    at.yscale = values.yscale * view.yscale;
    at.w = int_of(double(fw) * at.xscale, "width");
    at.h = int_of(double(fh) * at.yscale, "height");
    if (at.w == 0 || at.h == 0)
        return false;
    at.clockwise = int_of(values.angle, "angle");
    return true;
}

// The frame `subimg` of a sprite record whose frames are a list, borrowed: read without
// running Python code or taking a reference. Null for any other sprite or an empty list.
PyObject *record_frame(PyObject *sprite, int subimg) {
    if (!Py_IS_TYPE(sprite, &ZelSprite_Type))
        return nullptr;
    PyObject *frames = reinterpret_cast<ZelSprite *>(sprite)->subimages;
    if (frames == nullptr || !PyList_CheckExact(frames) || PyList_GET_SIZE(frames) == 0)
        return nullptr;
    const Py_ssize_t count = PyList_GET_SIZE(frames);
    Py_ssize_t index = subimg;
    if (index < 0 || index >= count) { // a division only where it is needed
        index = subimg % count;
        if (index < 0)
            index += count;
    }
    return PyList_GET_ITEM(frames, index);
}

} // namespace

bool sprite_wholly_off(PyObject *sprite, const SpriteValues &values, const ViewMap &view, int dw,
                       int dh) {
    // Only where the full drawing could neither raise nor run Python code before its own
    // test: a record's frame that is a live Surface, a colour value already known, finite
    // values, sizes and angle well within range.
    PyObject *frame = record_frame(sprite, values.subimg);
    const SDL_Surface *fs = frame ? live_surface(frame) : nullptr;
    if (fs == nullptr || !values.has_rgb)
        return false;
    const ZelSprite *spr = reinterpret_cast<const ZelSprite *>(sprite);
    const double sx = std::fabs(values.xscale * view.xscale);
    const double sy = std::fabs(values.yscale * view.yscale);
    const double fw = fs->w * sx, fh = fs->h * sy;
    constexpr double kFar = 1e9; // sizes, angles and positions that convert without error
    if (!(fw < kFar && fh < kFar && std::fabs(values.angle) < kFar &&
          std::fabs(values.alpha) < kFar))
        return false;
    // A reach from (x, y) that holds Placement::wholly_off's bound at any angle, so that what
    // this leaves, that leaves too, before any work on the cache: with the origin's distance
    // dx, dy from the frame's centre, |dx| + |dy| bounds the turned bound's first root and
    // half the width plus half the height its second; one pixel for each truncated size.
    const double dx = std::fabs(double(spr->xorigin) - fs->w / 2.0) * sx;
    const double dy = std::fabs(double(spr->yorigin) - fs->h / 2.0) * sy;
    const double reach = dx + dy + (fw + fh) / 2 + 6;
    const double x = (values.x - view.xview) * view.xscale + view.xport;
    const double y = (values.y - view.yview) * view.yscale + view.yport;
    // NaN anywhere fails every comparison: not known to be off.
    return x - reach >= dw || y - reach >= dh || x + reach <= 0 || y + reach <= 0;
}

void draw_sprite_values(PyObject *sprite, PyObject *colour, const SpriteValues &values,
                        CacheKeys *keys, const ViewMap *view_read) {
    // Gather: the frame, the view, the colour, the origin and the cache entry. Each can run
    // Python code, which may re-create any Surface's pixels or replace the display: sizes and
    // pixel values are read from surfaces as numbers, never held.
    const Names &n = names();
    const double alpha = values.alpha;
    Py_ssize_t frame = 0;
    Owned frame_obj = frame_of(sprite, values.subimg, frame);

    // A mapping read before stands where finding the frame ran no Python code.
    const ViewMap view =
        view_read && record_frame(sprite, values.subimg) ? *view_read : current_view_or_identity();
    Placement at{};
    const SDL_Surface *fs = surface_of(frame_obj.get(), "sprite subimage");
    if (!place(values, view, fs->w, fs->h, at))
        return;
    const uint32_t rgb = values.has_rgb ? values.rgb : colour_value(colour);
    const uint32_t colori = SDL_MapRGB(screen("draw_sprite_ext")->format, Uint8(rgb & 0xFF),
                                       Uint8((rgb >> 8) & 0xFF), Uint8((rgb >> 16) & 0xFF));
    QV_REQUIRE(!std::isnan(alpha), PyExc_ValueError,
               "draw_sprite_ext() argument 'alpha' must not be NaN");
    const int opacity = int(std::fmin(255.0, std::fmax(0.0, std::trunc(alpha * 255 + 0.5))));
    const bool record = Py_IS_TYPE(sprite, &ZelSprite_Type);
    ZelSprite *spr = reinterpret_cast<ZelSprite *>(sprite);
    at.xorigin = record ? spr->xorigin : int_attr(sprite, n.xorigin);
    at.yorigin = record ? spr->yorigin : int_attr(sprite, n.yorigin);
    // An image wholly off the display draws nothing: it is left before any work on the cache
    // (whose order of use it then leaves as it was).
    const SDL_Surface *display = screen("draw_sprite_ext");
    if (at.wholly_off(display->w, display->h))
        return;

    const long long parts[5] = {at.w, at.h, at.clockwise, (long long)colori, opacity};
    Owned key = keys ? keys->key(frame_obj.get(), parts) : cache_key(frame_obj.get(), parts);
    Owned cache = cache_of(sprite);
    Owned image = cached(cache.get(), key.get());
    if (!image) {
        QV_REQUIRE(record, PyExc_TypeError,
                   "draw_sprite_ext() argument 'sprite' must be quorvel.ZelSprite, not %.200s",
                   type_name(sprite));
        if (cache.get() != Py_None)
            evict_oldest(cache.get());
        image = sprite_scalecache_add(spr, key.get(), int(frame), at.w, at.h, at.clockwise, colour,
                                      int32_t(colori), opacity, 0);
    }
    // Pin: after the last call that can run Python code, the cached image, then the display.
    const Pinned cached_image = pin(image.get(), "cached sprite image", PinFor::sdl);
    const Pinned pinned_display = pin_display(PinFor::sdl, "draw_sprite_ext");
    // Pixels.
    blit_placed(pinned_display, cached_image, at);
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
