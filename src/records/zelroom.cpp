// The room record. Its methods do no work of their own: each forwards to the host.
//
//   room.X(args)              zel6.Room_X(room, *args), its result or its error unchanged
//   room.__reduce__()         (ZelRoom, (), ((name, getattr(room, name)) for the 78 attributes))
//   room.__setstate__(state)  setattr(room, name, value) for each pair; the first error is
//                             raised after the last pair
//   int(room), float(room), str(room)  position of room in zel6.game.rooms
//   room <op> other           int(room) <op> int(other) among backgrounds, tiles and rooms
//
// Integer fields take ints only (T_INT), frame_duration takes ints and floats and keeps single
// precision (T_FLOAT); every other field is an object, None while empty.
#include "records/zelroom.h"

#include "module/args.h"
#include "module/host.h"
#include "module/types.h"
#include "module/names.h"
#include "module/pickled_state.h"
#include "records/compare.h"
#include "records/numbering.h"

#include <cstddef>
#include <iterator>
#include <structmember.h>
#include <utility>
#include <vector>

using namespace qv;

namespace {

constexpr const char *kKind = "ZelRoom";

#define QV_INT(field) member(#field, T_INT, offsetof(ZelRoom, field))
#define QV_OBJECT(field) member(#field, T_OBJECT, offsetof(ZelRoom, field))

// The attribute table, in the order of the pickled state (not the record's order).
PyMemberDef ZelRoom_members[] = {
    QV_INT(id),
    QV_OBJECT(name),
    QV_INT(room_width),
    QV_INT(room_height),
    QV_INT(snapx),
    QV_INT(snapy),
    QV_INT(isogrid),
    QV_INT(room_speed),
    QV_INT(room_persistent),
    QV_INT(bgcolor),
    QV_INT(draw_bgcolor),
    QV_OBJECT(room_caption),
    QV_OBJECT(creation_code),
    QV_OBJECT(bg0),
    QV_OBJECT(bg1),
    QV_OBJECT(bg2),
    QV_OBJECT(bg3),
    QV_OBJECT(bg4),
    QV_OBJECT(bg5),
    QV_OBJECT(bg6),
    QV_OBJECT(bg7),
    QV_INT(view_enabled),
    QV_INT(numviews),
    QV_OBJECT(view_xview),
    QV_OBJECT(view_yview),
    QV_OBJECT(view_object),
    QV_OBJECT(view_hborder),
    QV_OBJECT(view_vborder),
    QV_OBJECT(view_wview),
    QV_OBJECT(view_hview),
    QV_OBJECT(view_xport),
    QV_OBJECT(view_yport),
    QV_OBJECT(view_wport),
    QV_OBJECT(view_hport),
    QV_OBJECT(background_index),
    QV_OBJECT(instances),
    QV_OBJECT(tiles),
    QV_INT(tile_w),
    QV_INT(tile_h),
    QV_INT(tile_hsep),
    QV_INT(tile_vsep),
    QV_INT(tile_hoffset),
    QV_INT(tile_voffset),
    QV_INT(created),
    QV_OBJECT(all_objects),
    QV_OBJECT(drawn_objects),
    QV_OBJECT(deactivated_objects),
    QV_OBJECT(keypressed_objects),
    QV_OBJECT(keyreleased_objects),
    QV_OBJECT(mouse_leftpressed_objects),
    QV_OBJECT(mouse_rightpressed_objects),
    QV_OBJECT(collisioned_objects),
    QV_OBJECT(stepped_objects),
    QV_OBJECT(moving_objects),
    QV_OBJECT(alarmed_objects),
    QV_OBJECT(animated_objects),
    QV_OBJECT(key_objects),
    QV_OBJECT(mouse_objects),
    QV_OBJECT(cached_bg),
    QV_OBJECT(cached_bg_scaled),
    {"frame_duration", T_FLOAT, offsetof(ZelRoom, frame_duration), 0, nullptr},
    QV_OBJECT(creation_code_compiled),
    QV_OBJECT(background_x),
    QV_OBJECT(background_y),
    QV_OBJECT(background_width),
    QV_OBJECT(background_height),
    QV_OBJECT(background_xscale),
    QV_OBJECT(background_yscale),
    QV_OBJECT(background_hspeed),
    QV_OBJECT(background_vspeed),
    QV_OBJECT(background_blend),
    QV_OBJECT(background_alpha),
    QV_OBJECT(background_htiled),
    QV_OBJECT(background_vtiled),
    QV_OBJECT(background_visible),
    QV_OBJECT(view_visible),
    QV_INT(view_current),
    QV_OBJECT(initial_view_data),
    {nullptr, 0, 0, 0, nullptr},
};

#undef QV_INT
#undef QV_OBJECT

constexpr Py_ssize_t kAttributes = Py_ssize_t(std::size(ZelRoom_members)) - 1;
static_assert(kAttributes == 78);

// The fields the collector visits, in visiting order. The others (bg0 to bg7,
// initial_view_data, the background_ lists from background_x on, view_visible,
// creation_code_compiled) are released when the room is cleared but not visited.
constexpr PyObject *ZelRoom::*visited_fields[] = {
    &ZelRoom::name,
    &ZelRoom::room_caption,
    &ZelRoom::creation_code,
    &ZelRoom::view_xview,
    &ZelRoom::view_yview,
    &ZelRoom::view_object,
    &ZelRoom::view_hborder,
    &ZelRoom::view_vborder,
    &ZelRoom::view_wview,
    &ZelRoom::view_hview,
    &ZelRoom::view_xport,
    &ZelRoom::view_yport,
    &ZelRoom::view_wport,
    &ZelRoom::view_hport,
    &ZelRoom::background_index,
    &ZelRoom::instances,
    &ZelRoom::tiles,
    &ZelRoom::all_objects,
    &ZelRoom::drawn_objects,
    &ZelRoom::deactivated_objects,
    &ZelRoom::keypressed_objects,
    &ZelRoom::keyreleased_objects,
    &ZelRoom::mouse_leftpressed_objects,
    &ZelRoom::mouse_rightpressed_objects,
    &ZelRoom::collisioned_objects,
    &ZelRoom::stepped_objects,
    &ZelRoom::moving_objects,
    &ZelRoom::alarmed_objects,
    &ZelRoom::animated_objects,
    &ZelRoom::key_objects,
    &ZelRoom::mouse_objects,
    &ZelRoom::cached_bg,
    &ZelRoom::cached_bg_scaled,
};

ZelRoom *as_room(PyObject *o) {
    return reinterpret_cast<ZelRoom *>(o);
}

PyObject *&object_field(PyObject *self, const PyMemberDef &member) {
    return *reinterpret_cast<PyObject **>(reinterpret_cast<char *>(self) + member.offset);
}

// ---- collection ----

int ZelRoom_traverse(PyObject *self, visitproc visit, void *arg) {
    for (PyObject *ZelRoom::*field : visited_fields)
        Py_VISIT(as_room(self)->*field);
    return 0;
}

// Empties every object field.
int ZelRoom_clear(PyObject *self) {
    for (const PyMemberDef &member : ZelRoom_members)
        if (member.name != nullptr && member.type == T_OBJECT)
            Py_CLEAR(object_field(self, member));
    return 0;
}

// The trashcan defers deallocations nested too deep (a room holding a room holding ...), as
// the interpreter's own containers do, so a long chain cannot overflow the C stack.
void ZelRoom_dealloc(PyObject *self) {
    PyObject_GC_UnTrack(self);
    Py_TRASHCAN_BEGIN(self, ZelRoom_dealloc) ZelRoom_clear(self);
    Py_TYPE(self)->tp_free(self);
    Py_TRASHCAN_END
}

// ---- number and text: the position in zel6.game.rooms ----

PyObject *ZelRoom_nb_int(PyObject *self) {
    return Game_Sequence_Index(self, "rooms");
}

PyObject *ZelRoom_nb_float(PyObject *self) {
    return Game_Sequence_Index_F(self, "rooms");
}

PyObject *ZelRoom_str(PyObject *self) {
    return Game_Sequence_Index_S(self, "rooms");
}

// ---- pickling ----

// (ZelRoom, (), ((name, value), ...)) over the attribute table in order.
PyObject *ZelRoom_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        Owned state = Owned::check(PyTuple_New(kAttributes));
        for (Py_ssize_t i = 0; i < kAttributes; ++i) {
            Owned value = Owned::check(
                PyMember_GetOne(reinterpret_cast<const char *>(self), &ZelRoom_members[i]));
            PyTuple_SET_ITEM(
                state.get(), i,
                Owned::check(PyTuple_Pack(2, interned(ZelRoom_members[i].name), value.get()))
                    .release());
        }
        return Py_BuildValue("O()O", Py_TYPE(self), state.get());
    });
}

// Assigns each (name, value) pair of the state in order. The whole state is checked to be a
// tuple or list of (text, value) pairs before any field changes; a pair that then fails to
// assign (an unknown name, a value of the wrong kind) does not stop the others, and the first
// such error is raised after the last pair.
PyObject *ZelRoom_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned items = state_items(arg, kKind);
        const Py_ssize_t n = PyTuple_GET_SIZE(items.get());
        // The pairs' contents, taken out first: releasing an old field value may run Python
        // code that changes a pair given as a list.
        std::vector<std::pair<Owned, Owned>> pairs;
        pairs.reserve(size_t(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject *pair = PyTuple_GET_ITEM(items.get(), i);
            QV_REQUIRE(PyTuple_Check(pair) || PyList_Check(pair), PyExc_TypeError,
                       "%s state item %zd must be a (name, value) pair, not %.200s", kKind, i,
                       type_name(pair));
            const Py_ssize_t size = PySequence_Fast_GET_SIZE(pair);
            QV_REQUIRE(size == 2, PyExc_ValueError,
                       "%s state item %zd must be a (name, value) pair, not %zd items", kKind, i,
                       size);
            PyObject *name = PySequence_Fast_GET_ITEM(pair, 0);
            QV_REQUIRE(PyUnicode_Check(name), PyExc_TypeError,
                       "%s state item %zd must be named by str, not %.200s", kKind, i,
                       type_name(name));
            pairs.emplace_back(Owned::ref(name), Owned::ref(PySequence_Fast_GET_ITEM(pair, 1)));
        }
        HeldError first;
        for (const auto &[name, value] : pairs)
            if (PyObject_SetAttr(self, name.get(), value.get()) < 0)
                first.hold();
        first.raise_if_held();
        return Owned::none();
    });
}

// ---- forwarding to zel6.Room_<method> ----

// Calls the bound host function with `args`, the room first. The binding is held for the
// call: the host may rebind while it runs.
template <size_t N>
PyObject *forward(HostFn fn, PyObject *const (&args)[N]) {
    return guard([&] {
        Owned callable = Owned::ref(host(fn));
        return Owned::check(PyObject_Vectorcall(callable.get(), args, N, nullptr));
    });
}

// A method that accepts any positional arguments and ignores them.
template <HostFn F>
PyObject *forward_ignoring_args(PyObject *self, PyObject *) {
    return forward(F, {self});
}

// A method that accepts no arguments (METH_NOARGS).
template <HostFn F>
PyObject *forward_no_args(PyObject *self, PyObject *) {
    return forward(F, {self});
}

// A method of exactly one argument (METH_O).
template <HostFn F>
PyObject *forward_one_arg(PyObject *self, PyObject *arg) {
    return forward(F, {self, arg});
}

PyObject *ZelRoom_SetBackgroundIndex(PyObject *self, PyObject *args) {
    static const Signature sig{"ZelRoom.SetBackgroundIndex", {"num", "bg"}};
    PyObject *num = nullptr, *bg = nullptr;
    if (guard_int([&] {
            parse_args(args, sig, num, bg);
            return 0;
        }) < 0)
        return nullptr;
    return forward(HostFn::Room_SetBackgroundIndex, {self, num, bg});
}

PyObject *ZelRoom_DrawBackgrounds(PyObject *self, PyObject *args) {
    static const Signature sig{"ZelRoom.DrawBackgrounds", {"surf", "xoff", "yoff"}};
    PyObject *surf = nullptr, *xoff = nullptr, *yoff = nullptr;
    if (guard_int([&] {
            parse_args(args, sig, surf, xoff, yoff);
            return 0;
        }) < 0)
        return nullptr;
    return forward(HostFn::Room_DrawBackgrounds, {self, surf, xoff, yoff});
}

// Signatures for help() and inspect; the methods have no doc text of their own.
#define QV_ANY_ARGS(name) #name "($self, /, *args)\n--\n\n"
#define QV_NO_ARGS(name) #name "($self, /)\n--\n\n"

PyMethodDef ZelRoom_methods[] = {
    {"__reduce__", ZelRoom_reduce, METH_VARARGS, QV_ANY_ARGS(__reduce__)},
    {"__setstate__", ZelRoom_setstate, METH_O, "__setstate__($self, state, /)\n--\n\n"},
    {"Compile", forward_ignoring_args<HostFn::Room_Compile>, METH_VARARGS, QV_ANY_ARGS(Compile)},
    {"Create", forward_ignoring_args<HostFn::Room_Create>, METH_VARARGS, QV_ANY_ARGS(Create)},
    {"InitializeBackgrounds", forward_ignoring_args<HostFn::Room_InitializeBackgrounds>,
     METH_VARARGS, QV_ANY_ARGS(InitializeBackgrounds)},
    {"AddInstance", forward_one_arg<HostFn::Room_AddInstance>, METH_O,
     "AddInstance($self, instance, /)\n--\n\n"},
    {"AddDrawnInstance", forward_one_arg<HostFn::Room_AddDrawnInstance>, METH_O,
     "AddDrawnInstance($self, instance, /)\n--\n\n"},
    {"ResortDrawnObjects", forward_ignoring_args<HostFn::Room_ResortDrawnObjects>, METH_VARARGS,
     QV_ANY_ARGS(ResortDrawnObjects)},
    {"SetBackgroundIndex", ZelRoom_SetBackgroundIndex, METH_VARARGS,
     "SetBackgroundIndex($self, num, bg, /)\n--\n\n"},
    {"StepAlarms", forward_no_args<HostFn::Room_StepAlarms>, METH_NOARGS, QV_NO_ARGS(StepAlarms)},
    {"MoveInstances", forward_no_args<HostFn::Room_MoveInstances>, METH_NOARGS,
     QV_NO_ARGS(MoveInstances)},
    {"HandleCollisions", forward_no_args<HostFn::Room_HandleCollisions>, METH_NOARGS,
     QV_NO_ARGS(HandleCollisions)},
    {"StepEvents", forward_no_args<HostFn::Room_StepEvents>, METH_NOARGS, QV_NO_ARGS(StepEvents)},
    {"DrawBackgrounds", ZelRoom_DrawBackgrounds, METH_VARARGS,
     "DrawBackgrounds($self, surf, xoff, yoff, /)\n--\n\n"},
    {"RenderBackground", forward_no_args<HostFn::Room_RenderBackground>, METH_NOARGS,
     QV_NO_ARGS(RenderBackground)},
    {"Leave", forward_no_args<HostFn::Room_Leave>, METH_NOARGS, QV_NO_ARGS(Leave)},
    {"MouseButtonDown", forward_one_arg<HostFn::Room_MouseButtonDown>, METH_O,
     "MouseButtonDown($self, event, /)\n--\n\n"},
    {"MouseButtonUp", forward_one_arg<HostFn::Room_MouseButtonUp>, METH_O,
     "MouseButtonUp($self, event, /)\n--\n\n"},
    {"HandleKeyrelease", forward_one_arg<HostFn::Room_HandleKeyrelease>, METH_O,
     "HandleKeyrelease($self, event, /)\n--\n\n"},
    {"HandleKeypress", forward_one_arg<HostFn::Room_HandleKeypress>, METH_O,
     "HandleKeypress($self, event, /)\n--\n\n"},
    {nullptr, nullptr, 0, nullptr},
};

#undef QV_ANY_ARGS
#undef QV_NO_ARGS

PyNumberMethods ZelRoom_as_number = {
    .nb_int = ZelRoom_nb_int,
    .nb_float = ZelRoom_nb_float,
};

} // namespace

// A comparison and no hash: rooms are unhashable.
PyTypeObject ZelRoom_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.ZelRoom",
    .tp_basicsize = sizeof(ZelRoom),
    .tp_dealloc = ZelRoom_dealloc,
    .tp_as_number = &ZelRoom_as_number,
    .tp_str = ZelRoom_str,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "ZelRoom()\n--\n\nZel-compatible backgrounds.",
    .tp_traverse = ZelRoom_traverse,
    .tp_clear = ZelRoom_clear,
    .tp_richcompare = Object_AsInt_compare,
    .tp_methods = ZelRoom_methods,
    .tp_members = ZelRoom_members,
    .tp_new = PyType_GenericNew,
};

int add_ZelRoom(PyObject *module) {
    return add_type(module, &ZelRoom_Type, "ZelRoom");
}
