// Room_Draw: one frame of the current room. Frames are counted per wall-clock second into
// zelapi.fps; the room's drawn_objects is taken once as the frame's drawing list; then each
// visible view is drawn (views on), or the whole room unscaled: backgrounds through the room,
// tiles blitted here straight from their backgrounds, every object through its own Draw.
//
// An error inside a view is held and drawing goes on (see frame.h); the frame then raises it.
#include "module/args.h"
#include "module/diagnostic.h"
#include "module/host.h"
#include "module/state.h"
#include "module/surface.h"
#include "records/background.h"
#include "records/floatlist8.h"
#include "records/roomfields.h"
#include "records/tile.h"
#include "records/zelroom.h"
#include "module/names.h"
#include "pixels/place_py.h"
#include "rooms/frame_stats.h"
#include "rooms/rooms.h"

#include <cstdio>
#include <ctime>
#include <optional>

using namespace qv;
using namespace qv::rooms;

namespace {

// The clock of the frame counter: the wall clock, or a time set by the testing hook.
time_t frame_clock() {
    const std::optional<time_t> &fixed = state().fixed_clock;
    return fixed ? *fixed : time(nullptr);
}

// Publishes the count of the second that ended (any change of the clock's second, backwards
// too, starts a new one), then counts this frame.
void count_frame() {
    const time_t now = frame_clock();
    ModuleState &s = state();
    if (now != s.this_second) {
        Owned count = Owned::check(PyLong_FromLong(s.current_fps));
        set_attr(host_module(HostModule::zelapi).get(), names().fps, count.get());
        s.this_second = now;
        s.current_fps = 0;
    }
    ++s.current_fps;
}

// The truth of view_visible[v]; none past the end of a list of fewer than eight views.
std::optional<bool> view_shown(PyObject *visible, int v) {
    if (is_floatlist8(visible))
        return reinterpret_cast<Floatlist8 *>(visible)->f[v] != 0.0;
    Owned item = Owned::steal(PySequence_GetItem(visible, v));
    if (!item) {
        if (!PyErr_ExceptionMatches(PyExc_IndexError))
            throw_error();
        PyErr_Clear();
        return std::nullopt;
    }
    return check(PyObject_IsTrue(item.get())) != 0;
}

void draw_views(PyObject *room, PyObject *surface, PyObject *drawing_list) {
    Owned visible = view_list(room, names().view_visible);
    Frame frame;
    for (int v = 0; v < 8; ++v) {
        std::optional<bool> shown;
        // A failing flag is raised after any error an earlier view left; it ends the views.
        if (!frame.attempt([&] { shown = view_shown(visible.get(), v); }) || !shown)
            break;
        if (*shown && !Room_DrawView(frame, room, surface, v, drawing_list)) {
            char what[64];
            snprintf(what, sizeof what, "drawing view %d failed", v);
            frame.fail(what);
            frame.raise_if_failed();
        }
    }
    frame.raise_if_failed();
}

// A tile's background from zelapi.game.backgrounds: IndexError outside the list.
Owned tile_background(PyObject *backgrounds, const RoomTileData *tile) {
    const Py_ssize_t count = check(PyObject_Size(backgrounds));
    QV_REQUIRE(tile->background_idx >= 0 && tile->background_idx < count, PyExc_IndexError,
               "tile %d: background_idx %d is outside zelapi.game.backgrounds (%zd items)",
               tile->id, tile->background_idx, count);
    Owned background = Owned::check(PySequence_GetItem(backgrounds, tile->background_idx));
    QV_REQUIRE(Py_IS_TYPE(background.get(), &BackgroundData_Type), PyExc_TypeError,
               "zelapi.game.backgrounds[%d] must be quorvel.BackgroundData, not %.200s",
               tile->background_idx, type_name(background.get()));
    return background;
}

// The tiles in list order, each its rectangle (tilex, tiley, w, h) of its background at
// (x, y) of the target.
void draw_tiles(PyObject *room, PyObject *surface) {
    Owned tiles = with_context("Room_Draw(): room.tiles", [&] {
        return Owned::check(PySequence_Tuple(attr(room, names().tiles).get()));
    });
    const Py_ssize_t count = PyTuple_GET_SIZE(tiles.get());
    if (count == 0)
        return;
    Owned backgrounds =
        attr(attr(host_module(HostModule::zelapi).get(), names().game).get(), names().backgrounds);
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject *item = PyTuple_GET_ITEM(tiles.get(), i);
        QV_REQUIRE(Py_IS_TYPE(item, &RoomTileData_Type), PyExc_TypeError,
                   "room tiles[%zd] must be quorvel.RoomTileData, not %.200s", i, type_name(item));
        const RoomTileData *tile = reinterpret_cast<const RoomTileData *>(item);
        // The lookup runs Python code (a list's __len__ and __getitem__): both surfaces are
        // pinned after it.
        Owned background = tile_background(backgrounds.get(), tile);
        PyObject *image = reinterpret_cast<BackgroundData *>(background.get())->surf;
        image = image ? image : Py_None; // deleted by the script
        px::place_image_part(pin(image, "background surf of a tile", PinFor::sdl), tile->tilex,
                             tile->tiley, tile->w, tile->h, pin(surface, kTargetName, PinFor::sdl),
                             tile->x, tile->y, px::BlitAs::sdl);
    }
}

// room.DrawBackgrounds(surface, 0, 0): a ZelRoom's hands its arguments to the host's
// Room_DrawBackgrounds, which, when it is quorvel's own, is called here directly.
void draw_backgrounds_through_room(PyObject *room, PyObject *surface, PyObject *zero) {
    if (Py_IS_TYPE(room, &ZelRoom_Type) &&
        is_own_room_drawbackgrounds(host(HostFn::Room_DrawBackgrounds).get())) {
        draw_room_backgrounds(room, surface, 0, 0);
        return;
    }
    Owned method = attr(room, names().DrawBackgrounds);
    Owned::check(PyObject_CallFunctionObjArgs(method.get(), surface, zero, zero, nullptr));
}

void draw_without_views(PyObject *room, PyObject *surface, PyObject *drawing_list) {
    const Names &n = names();
    // The host's view scale follows, so that its own drawing agrees with the module's.
    set_view_scale(1.0, 1.0, true);
    Owned zero = Owned::check(PyLong_FromLong(0));
    with_diagnostic("Drawing backgrounds failed.\n",
                    [&] { draw_backgrounds_through_room(room, surface, zero.get()); });
    draw_tiles(room, surface);
    set_current_view(room, 0);
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(drawing_list); ++i) {
        PyObject *o = PyTuple_GET_ITEM(drawing_list, i);
        Owned draw =
            on_failure([&] { return with_diagnostic("ERror!\n", [&] { return attr(o, n.Draw); }); },
                       [&] { add_context("Room_Draw(): room.drawn_objects[%zd]", i); });
        with_diagnostic("Error!\n", [&] { Owned::check(PyObject_CallNoArgs(draw.get())); });
        surface_of(surface, kTargetName); // pygame.error once draw code closed the display
    }
}

// Draw code may draw a room itself, which runs Room_Draw inside Room_Draw; each level holds
// a view's C frames on the machine stack, so the nesting is bounded well before the stack
// is, whatever the interpreter's recursion limit.
constexpr int kMaxNestedFrames = 16;

// The frame's statistics, begun with it and ended however it ends.
class FrameTimer {
  public:
    FrameTimer() { stats::begin_frame(); }
    ~FrameTimer() { stats::end_frame(); }
    FrameTimer(const FrameTimer &) = delete;
    FrameTimer &operator=(const FrameTimer &) = delete;
};

class NestedFrame {
  public:
    NestedFrame() {
        QV_REQUIRE(state().nested_frames < kMaxNestedFrames, PyExc_RecursionError,
                   "Room_Draw: more than %d frames drawn one inside another", kMaxNestedFrames);
        ++state().nested_frames;
    }
    ~NestedFrame() { --state().nested_frames; }
    NestedFrame(const NestedFrame &) = delete;
    NestedFrame &operator=(const NestedFrame &) = delete;
};

// room.view_enabled, the first field a frame reads: a room without it is not a room (a name
// or a number given in its place), refused as the argument of the wrong kind.
Owned room_attr(PyObject *room, PyObject *name) {
    Owned value = Owned::steal(PyObject_GetAttr(room, name));
    if (value)
        return value;
    if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
        PyErr_Clear();
        raise(PyExc_TypeError,
              "Room_Draw() argument 'room' must be a room (a ZelRoom or the "
              "runtime's room, with view_enabled), not %.200s",
              type_name(room));
    }
    throw_error();
}

} // namespace

// Room_Draw(room, surface): one frame of `room` on `surface`.
PyObject *Room_Draw(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"Room_Draw", {"room", "surface"}};
        PyObject *room = nullptr, *surface = nullptr;
        parse_args(args, sig, room, surface);
        NestedFrame nested;
        FrameTimer timer;
        count_frame();
        const int views = check(PyObject_IsTrue(room_attr(room, names().view_enabled).get()));
        Owned objects = attr(room, names().drawn_objects);
        Owned drawing_list = with_context(
            objects.get() == Py_None
                ? "Room_Draw(): room.drawn_objects is None (a room is set up by zel6.init_room)"
                : "Room_Draw(): room.drawn_objects",
            [&] {
                return with_diagnostic("Error making tuple from drawn_objects\n", [&] {
                    return Owned::check(PySequence_Tuple(objects.get()));
                });
            });
        surface_of(surface, kTargetName);
        if (views)
            draw_views(room, surface, drawing_list.get());
        else
            draw_without_views(room, surface, drawing_list.get());
        return Owned::none();
    });
}

void qv::rooms::set_frame_clock(std::optional<time_t> seconds) {
    state().fixed_clock = seconds;
}
