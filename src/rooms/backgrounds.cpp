// Room_DrawBackgrounds(room, surface, x, y): the room's colour, its visible background slots
// and, with views on, its tiles, drawn onto `surface` as seen from room point (x, y) at the view
// scale (sx, sy) = (zel6.view_xscale, zel6.view_yscale), pixel for pixel as the host's Python
// version draws them:
//
//     if room.draw_bgcolor: surface.fill(rgb of room.bgcolor)
//     for each slot with background_visible and 0 <= int(background_index) < len(backgrounds):
//         w = int(bw * (background_xscale or 1.0) * sx)          (h likewise; <= 0: skipped)
//         image = surf, or scaled_data_cache[(surf, w, h)] made by pygame.transform.scale
//         left = int((background_x - x) * sx), repeated every w pixels across where htiled
//     for each tile (views on), in list order, unless wholly outside the surface:
//         area = Rect(tilex, tiley, w, h).clip(surf.get_rect()), scaled by (sx, sy)
//         image = scaled_data_cache[("tile", surf, tuple(area), w, h)] (a subsurface, scaled)
//         at int((tile.x + area.x - tilex - x) * sx), int((... y ...) * sy)
//
// Per-pixel alpha images are blended by quorvel's SIMD kernels and opaque ones copied, both
// to the bytes of pygame's blit; other pairs go through pygame's blit.
//
// The caches are the host's own, entry for entry, so either version finds what the other made.
// Three phases: every Python value is read and every cache entry found or made first; then the
// surfaces are pinned; then the pixels.
#include "module/args.h"
#include "module/host.h"
#include "module/names.h"
#include "module/state.h"
#include "module/surface.h"
#include "pixels/blit.h"
#include "pixels/rect.h"
#include "records/roomfields.h"
#include "records/tile.h"
#include "pixels/place_py.h"
#include "rooms/rooms.h"

#include <cmath>
#include <vector>

namespace qv::rooms {

namespace {

const Signature kSignature{"Room_DrawBackgrounds", {"room", "surface", "x", "y"}};

// Python's int() of a float, kept as an integer-valued double: ValueError for NaN,
// OverflowError for an infinity.
double py_int(double v) {
    QV_REQUIRE(!std::isnan(v), PyExc_ValueError, "cannot convert float NaN to integer");
    QV_REQUIRE(!std::isinf(v), PyExc_OverflowError, "cannot convert float infinity to integer");
    return std::trunc(v);
}

// A size in pixels, int() of `v`: past 2^31 no surface can hold it.
int64_t py_size(double v) {
    const double t = py_int(v);
    QV_REQUIRE(std::fabs(t) < 2147483648.0, PyExc_OverflowError,
               "Room_DrawBackgrounds() image size %.0f is out of range", t);
    return int64_t(t);
}

double as_double(PyObject *o) {
    const double d = PyFloat_AsDouble(o);
    if (d == -1.0 && PyErr_Occurred())
        throw_error();
    return d;
}

double attr_double(PyObject *o, PyObject *name) {
    return as_double(attr(o, name).get());
}

bool attr_true(PyObject *o, PyObject *name) {
    return check(PyObject_IsTrue(attr(o, name).get())) != 0;
}

// An integer coordinate clamped where no surface reaches, for the blits (the tiling phase is
// taken from the exact value first).
int64_t clamp_coordinate(double v) {
    constexpr double kLimit = double(int64_t(1) << 40);
    return int64_t(std::fmin(kLimit, std::fmax(-kLimit, v)));
}

// Where copies of an image `size` long start so as to cover 0 onwards: the one copy at
// `position`, or, tiled, the last start at or before 0 (Python: position % size - size, or 0
// when that remainder is 0). fmod is exact, so far positions keep their phase.
int64_t first_start(double position, int64_t size, bool tiled) {
    if (!tiled)
        return clamp_coordinate(position);
    double phase = std::fmod(position, double(size));
    if (phase < 0)
        phase += double(size);
    return phase != 0 ? int64_t(phase) - size : 0;
}

// The scaled-copy cache of a background: its dict, made anew when it holds something else.
Owned cache_of(PyObject *background) {
    const Names &n = names();
    Owned cache = attr(background, n.scaled_data_cache);
    if (!PyDict_Check(cache.get())) {
        cache = Owned::check(PyDict_New());
        set_attr(background, n.scaled_data_cache, cache.get());
    }
    return cache;
}

// cache.get(key), null when missing (a dict subclass is asked through its own methods).
Owned cache_get(PyObject *cache, PyObject *key) {
    if (PyDict_CheckExact(cache)) {
        Owned hit = Owned::ref(PyDict_GetItemWithError(cache, key));
        if (!hit && PyErr_Occurred())
            throw_error();
        return hit;
    }
    Owned hit = Owned::check(PyObject_CallMethodOneArg(cache, names().get, key));
    return hit.get() == Py_None ? Owned() : std::move(hit);
}

// pygame.transform.scale(image, (w, h)). pygame 2.1's scale reads the SDL surface of a
// closed display without a check, so the image is checked after the last step that can run
// Python code before the call (the lookups, the argument tuple's allocation); the call
// itself allocates nothing before pygame reads the image.
Owned scaled_copy(PyObject *image, int64_t w, int64_t h) {
    Owned transform = Owned::check(PyImport_ImportModule("pygame.transform"));
    Owned scale = attr(transform.get(), names().scale);
    Owned args = Owned::check(Py_BuildValue("(O(LL))", image, (long long)w, (long long)h));
    surface_of(image, "background image to scale");
    return Owned::check(PyObject_Call(scale.get(), args.get(), nullptr));
}

Owned int_tuple(std::initializer_list<int64_t> values) {
    Owned t = Owned::check(PyTuple_New(Py_ssize_t(values.size())));
    Py_ssize_t i = 0;
    for (int64_t v : values)
        PyTuple_SET_ITEM(t.get(), i++, Owned::check(PyLong_FromLongLong(v)).release());
    return t;
}

struct Rect {
    int64_t x, y, w, h;
};

// One axis of pygame's Rect.clip: the overlap of [a, a + alen) and [b, b + blen) into
// `start` and `len`, edge by edge as pygame tests them; false when they do not overlap.
bool clip_axis(int64_t a, int64_t alen, int64_t b, int64_t blen, int64_t &start, int64_t &len) {
    if (a >= b && a < b + blen)
        start = a;
    else if (b >= a && b < a + alen)
        start = b;
    else
        return false;
    if (a + alen > b && a + alen <= b + blen)
        len = a + alen - start;
    else if (b + blen > a && b + blen <= a + alen)
        len = b + blen - start;
    else
        return false;
    return true;
}

// pygame's Rect.clip: the overlap of a and b, or (a.x, a.y, 0, 0) when they do not overlap
// (a rectangle of negative size overlaps nothing).
Rect clip(const Rect &a, const Rect &b) {
    Rect r;
    if (clip_axis(a.x, a.w, b.x, b.w, r.x, r.w) && clip_axis(a.y, a.h, b.y, b.h, r.y, r.h))
        return r;
    return Rect{a.x, a.y, 0, 0};
}

// One background slot to draw: its image and the first copy's corner, repeated every w (h)
// pixels across (down) where tiled.
struct Layer {
    Owned image;
    int64_t left, top, w, h;
    bool htiled, vtiled;
};

// One tile to draw: its image (cut and scaled) at (x, y).
struct Piece {
    Owned image;
    int64_t x, y;
};

struct Plan {
    bool fill = false;
    uint8_t r = 0, g = 0, b = 0;
    std::vector<Layer> layers;
    std::vector<Piece> pieces;
};

struct View {
    double x, y, sx, sy;
    int64_t tw, th; // the surface's size
};

// The background record `index` of zel6.game.backgrounds, or null when it is out of range.
Owned background_at(PyObject *backgrounds, double index) {
    const Py_ssize_t count = check(PyObject_Size(backgrounds));
    if (!(index >= 0 && index < double(count)))
        return Owned();
    return Owned::check(PySequence_GetItem(backgrounds, Py_ssize_t(index)));
}

void gather_slot(Plan &plan, PyObject *room, PyObject *backgrounds, int slot, const View &view) {
    const Names &n = names();
    const double index = py_int(list_value(attr(room, n.background_index).get(), slot));
    if (list_value(attr(room, n.background_visible).get(), slot) == 0.0)
        return;
    Owned background = background_at(backgrounds, index);
    if (!background)
        return;
    Owned surf = attr(background.get(), n.surf);
    if (surf.get() == Py_None)
        return;
    const SDL_Surface *s = surface_of(surf.get(), "background surf");
    const int64_t bw = s->w, bh = s->h;
    const double xscale = list_value(attr(room, n.background_xscale).get(), slot);
    const double yscale = list_value(attr(room, n.background_yscale).get(), slot);
    const int64_t w = py_size(double(bw) * (xscale != 0 ? xscale : 1.0) * view.sx);
    const int64_t h = py_size(double(bh) * (yscale != 0 ? yscale : 1.0) * view.sy);
    if (w <= 0 || h <= 0)
        return;
    Owned image = std::move(surf);
    if (w != bw || h != bh) {
        Owned cache = cache_of(background.get());
        Owned key = Owned::check(Py_BuildValue("(OLL)", image.get(), (long long)w, (long long)h));
        Owned scaled = cache_get(cache.get(), key.get());
        if (!scaled) {
            scaled = scaled_copy(image.get(), w, h);
            check(PyObject_SetItem(cache.get(), key.get(), scaled.get()));
        }
        image = std::move(scaled);
    }
    const double left =
        py_int((list_value(attr(room, n.background_x).get(), slot) - view.x) * view.sx);
    const double top =
        py_int((list_value(attr(room, n.background_y).get(), slot) - view.y) * view.sy);
    const bool htiled = list_value(attr(room, n.background_htiled).get(), slot) != 0.0;
    const bool vtiled = list_value(attr(room, n.background_vtiled).get(), slot) != 0.0;
    plan.layers.push_back(Layer{std::move(image), first_start(left, w, htiled),
                                first_start(top, h, vtiled), w, h, htiled, vtiled});
}

void gather_tile(Plan &plan, PyObject *backgrounds, Py_ssize_t count, PyObject *item, Py_ssize_t i,
                 const View &view) {
    const Names &n = names();
    QV_REQUIRE(Py_IS_TYPE(item, &RoomTileData_Type), PyExc_TypeError,
               "room tiles[%zd] must be quorvel.RoomTileData, not %.200s", i, type_name(item));
    const RoomTileData tile = *reinterpret_cast<const RoomTileData *>(item);
    QV_REQUIRE(tile.background_idx >= 0 && tile.background_idx < count, PyExc_IndexError,
               "tile %d: background_idx %d is out of range", tile.id, tile.background_idx);
    const double left = (tile.x - view.x) * view.sx, top = (tile.y - view.y) * view.sy;
    if (left >= double(view.tw) || top >= double(view.th) || left + tile.w * view.sx <= 0 ||
        top + tile.h * view.sy <= 0)
        return; // wholly outside, before any work on its image
    Owned background = Owned::check(PySequence_GetItem(backgrounds, tile.background_idx));
    Owned surf = attr(background.get(), n.surf);
    const SDL_Surface *s = surface_of(surf.get(), "background surf of a tile");
    const Rect area = clip(Rect{tile.tilex, tile.tiley, tile.w, tile.h}, Rect{0, 0, s->w, s->h});
    const int64_t w = py_size(double(area.w) * view.sx), h = py_size(double(area.h) * view.sy);
    if (w <= 0 || h <= 0)
        return;
    const int64_t px = int64_t(py_int((double(tile.x + area.x - tile.tilex) - view.x) * view.sx));
    const int64_t py = int64_t(py_int((double(tile.y + area.y - tile.tiley) - view.y) * view.sy));
    if (px >= view.tw || py >= view.th || px + w <= 0 || py + h <= 0)
        return;
    Owned cache = cache_of(background.get());
    Owned rect = int_tuple({area.x, area.y, area.w, area.h});
    Owned key = Owned::check(
        Py_BuildValue("(sOOLL)", "tile", surf.get(), rect.get(), (long long)w, (long long)h));
    Owned image = cache_get(cache.get(), key.get());
    if (!image) {
        image = Owned::check(PyObject_CallMethodOneArg(surf.get(), n.subsurface, rect.get()));
        if (w != area.w || h != area.h)
            image = scaled_copy(image.get(), w, h);
        check(PyObject_SetItem(cache.get(), key.get(), image.get()));
    }
    plan.pieces.push_back(Piece{std::move(image), px, py});
}

// Every Python value of the call, and every image it draws.
Plan gather(PyObject *room, PyObject *surface_py, double x, double y) {
    const Names &n = names();
    Owned zel6 = host_module(HostModule::zel6);
    const double sx = attr_double(zel6.get(), n.view_xscale);
    const double sy = attr_double(zel6.get(), n.view_yscale);
    // The target's size after the scale, whose reading can run Python code (culling only: the
    // pixels are drawn on the surface as it is when pinned).
    const SDL_Surface *target = surface_of(surface_py, "Room_DrawBackgrounds() argument 'surface'");
    const View view{x, y, sx, sy, target->w, target->h};
    Plan plan;
    if (attr_true(room, n.draw_bgcolor)) {
        Owned colour = Owned::check(PyNumber_Index(attr(room, n.bgcolor).get()));
        const unsigned long long c = PyLong_AsUnsignedLongLongMask(colour.get());
        if (c == (unsigned long long)-1 && PyErr_Occurred())
            throw_error();
        plan.fill = true;
        plan.r = uint8_t(c), plan.g = uint8_t(c >> 8), plan.b = uint8_t(c >> 16);
    }
    Owned backgrounds = attr(attr(zel6.get(), n.game).get(), n.backgrounds);
    for (int slot = 0; slot < 8; ++slot)
        gather_slot(plan, room, backgrounds.get(), slot, view);
    if (attr_true(room, n.view_enabled)) {
        Owned tiles = with_context("Room_DrawBackgrounds(): room.tiles", [&] {
            return Owned::check(PySequence_Tuple(attr(room, n.tiles).get()));
        });
        const Py_ssize_t count = check(PyObject_Size(backgrounds.get()));
        for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(tiles.get()); ++i)
            gather_tile(plan, backgrounds.get(), count, PyTuple_GET_ITEM(tiles.get(), i), i, view);
    }
    return plan;
}

// One pinned image onto the target at (x, y) as pygame's blit draws it.
void place(const Pinned &target, const Pinned &image, int64_t x, int64_t y) {
    px::place_image(image, target, x, y, px::BlitAs::pygame);
}

// surface.fill(colour): its clip rectangle set to the pixel value. A 32-bit surface by
// quorvel's own fill, whose stores stay in the cache for the blits that follow (SDL's fill
// of a large surface streams its stores past the cache, and every blit onto it would then
// read the surface back from memory).
void fill(SDL_Surface *target, uint32_t pixel) {
    SurfaceLock lock(target);
    const SDL_Rect &clip = target->clip_rect;
    if (target->format->BytesPerPixel != 4 || target->pixels == nullptr) {
        if (SDL_FillRect(target, nullptr, pixel) != 0)
            raise_sdl_error("Room_DrawBackgrounds() fill failed");
        return;
    }
    px::fill_rect(px::Span{reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(target->pixels) +
                                                        clip.y * target->pitch) +
                               clip.x,
                           target->pitch, clip.w, clip.h},
                  pixel);
}

// Every image of the plan pinned, in plan order: one that cannot be drawn (not a Surface, a
// closed display's) is refused before the first pixel changes.
std::vector<Pinned> pin_images(const Plan &plan) {
    std::vector<Pinned> images;
    images.reserve(plan.layers.size() + plan.pieces.size());
    for (const Layer &layer : plan.layers)
        images.push_back(pin(layer.image.get(), "background image", PinFor::sdl));
    for (const Piece &piece : plan.pieces)
        images.push_back(pin(piece.image.get(), "tile image", PinFor::sdl));
    return images;
}

void draw(const Plan &plan, PyObject *surface_py) {
    const Pinned target = pin(surface_py, "Room_DrawBackgrounds() argument 'surface'", PinFor::sdl);
    const std::vector<Pinned> images = pin_images(plan);
    SDL_Surface *t = target.sdl();
    if (plan.fill)
        fill(t, SDL_MapRGBA(t->format, plan.r, plan.g, plan.b, 255));
    auto image = images.begin();
    for (const Layer &layer : plan.layers) {
        const int64_t bottom = layer.vtiled ? t->h : layer.top + 1;
        const int64_t right = layer.htiled ? t->w : layer.left + 1;
        for (int64_t py = layer.top; py < bottom; py += layer.h)
            for (int64_t px = layer.left; px < right; px += layer.w)
                place(target, *image, px, py);
        ++image;
    }
    for (const Piece &piece : plan.pieces)
        place(target, *image++, piece.x, piece.y);
}

} // namespace

void draw_room_backgrounds(PyObject *room, PyObject *surface_py, double x, double y) {
    // Gather: every value of the room, its backgrounds and tiles, and every cache entry.
    Owned surface = Owned::ref(surface_py); // held across the Python code of the gathering
    const Plan plan = gather(room, surface_py, x, y);
    // Pin and pixels: the surfaces are taken now, since the gathering ran Python code, which
    // may have re-created any of them (draw pins the target, then each image as it places it).
    draw(plan, surface_py);
}

bool is_own_room_drawbackgrounds(PyObject *fn) {
    return PyCFunction_Check(fn) && reinterpret_cast<void (*)()>(PyCFunction_GET_FUNCTION(fn)) ==
                                        reinterpret_cast<void (*)()>(Room_DrawBackgrounds);
}

} // namespace qv::rooms

// Room_DrawBackgrounds(room, surface, x, y)
PyObject *Room_DrawBackgrounds(PyObject *, PyObject *args) {
    return qv::guard([&] {
        PyObject *room = nullptr, *surface = nullptr;
        double x = 0, y = 0;
        qv::parse_args(args, qv::rooms::kSignature, room, surface, x, y);
        qv::rooms::draw_room_backgrounds(room, surface, x, y);
        return qv::Owned::none();
    });
}
