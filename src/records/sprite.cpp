// The sprite record.
//
//   ZelSprite_from_surface(surf)  w == rightbound == surf width, h == bottombound == surf
//                                 height, subimages == [copy of surf in the display format,
//                                 with alpha when surf has per-pixel alpha: surf.convert_alpha()]
//   s.__reduce__()                (ZelSprite, (), (15 ints, name, len(subimages))); the
//                                 frames reload through zel6.SpriteData_load_images
//   int(s), float(s), str(s)      position of s in zel6.game.sprites
#include "records/sprite.h"

#include "module/args.h"
#include "module/state.h"
#include "module/surface.h"
#include "module/types.h"
#include "module/names.h"
#include "module/pickled_state.h"
#include "pixels/color.h"
#include "records/compare.h"
#include "records/numbering.h"
#include "records/unpickle.h"

#include <cstddef>
#include <iterator>
#include <structmember.h>

using namespace qv;

namespace {

constexpr const char *kKind = "ZelSprite";

// The integer fields in record order, which is the order of the pickled state.
constexpr int ZelSprite::*int_fields[] = {
    &ZelSprite::w,
    &ZelSprite::h,
    &ZelSprite::leftbound,
    &ZelSprite::rightbound,
    &ZelSprite::topbound,
    &ZelSprite::bottombound,
    &ZelSprite::xorigin,
    &ZelSprite::yorigin,
    &ZelSprite::transparent,
    &ZelSprite::precise_collision_checking,
    &ZelSprite::bounding_box_type,
    &ZelSprite::smooth_edges,
    &ZelSprite::preload_texture,
    &ZelSprite::use_video_memory,
    &ZelSprite::load_only_on_use,
};
constexpr Py_ssize_t kIntFields = std::size(int_fields);
constexpr Py_ssize_t kStateSize = kIntFields + 2; // + name, frame count
// The most frames a pickled state may ask the host to load: a state from elsewhere must not
// have the loader build frames until memory runs out.
constexpr int kMaxFrames = 65536;

ZelSprite *as_sprite(PyObject *o) {
    return reinterpret_cast<ZelSprite *>(o);
}

// ---- allocation and collection ----

// Integers 0, name None, no frames, an empty scale cache.
PyObject *ZelSprite_new(PyTypeObject *type, PyObject *, PyObject *) {
    return guard([&] {
        Owned self = Owned::check(type->tp_alloc(type, 0));
        ZelSprite *s = as_sprite(self.get());
        s->name = Owned::none().release();
        s->subimages = Owned::check(PyList_New(0)).release();
        s->scalecache = Owned::check(PyDict_New()).release();
        return self;
    });
}

int ZelSprite_traverse(PyObject *self, visitproc visit, void *arg) {
    ZelSprite *s = as_sprite(self);
    Py_VISIT(s->name);
    Py_VISIT(s->subimages);
    Py_VISIT(s->scalecache);
    return 0;
}

int ZelSprite_clear(PyObject *self) {
    ZelSprite *s = as_sprite(self);
    Py_CLEAR(s->name);
    Py_CLEAR(s->subimages);
    Py_CLEAR(s->scalecache);
    return 0;
}

void ZelSprite_dealloc(PyObject *self) {
    PyObject_GC_UnTrack(self);
    ZelSprite_clear(self);
    Py_TYPE(self)->tp_free(self);
}

// ---- number and text: the position in zel6.game.sprites ----

PyObject *ZelSprite_nb_int(PyObject *self) {
    return Game_Sequence_Index(self, names().sprites);
}

PyObject *ZelSprite_nb_float(PyObject *self) {
    return Game_Sequence_Index_F(self, names().sprites);
}

// Unlike backgrounds and rooms, a sprite missing from its list has no text (LookupError).
PyObject *ZelSprite_str(PyObject *self) {
    return guard(
        [&] { return PyUnicode_FromFormat("%zd", game_sequence_position(self, names().sprites)); });
}

// ---- pickling ----

// The metadata and the frame count; the frames themselves are not pickled. Empties the
// scale cache, whose transformed surfaces cannot be pickled either.
PyObject *ZelSprite_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        ZelSprite *s = as_sprite(self);
        if (s->name == nullptr)
            raise_empty_field(self, "name");
        if (s->subimages == nullptr)
            raise_empty_field(self, "subimages");
        QV_REQUIRE(PyList_Check(s->subimages), PyExc_TypeError,
                   "ZelSprite.subimages must be a list, not %.200s", type_name(s->subimages));
        Owned reduced = Owned::check(
            Py_BuildValue("O()(iiiiiiiiiiiiiiiOn)", Py_TYPE(self), s->w, s->h, s->leftbound,
                          s->rightbound, s->topbound, s->bottombound, s->xorigin, s->yorigin,
                          s->transparent, s->precise_collision_checking, s->bounding_box_type,
                          s->smooth_edges, s->preload_texture, s->use_video_memory,
                          s->load_only_on_use, s->name, PyList_GET_SIZE(s->subimages)));
        Py_CLEAR(s->scalecache);
        return reduced;
    });
}

// Refills the record from its state, has the host load `frame count` frames (at most
// kMaxFrames) into subimages, and enters the sprite into zelapi's namespace under its name. The
// whole state is checked before any field changes.
PyObject *ZelSprite_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, kStateSize, kKind);
        int values[kIntFields];
        for (Py_ssize_t i = 0; i < kIntFields; ++i)
            values[i] = seqi(state.get(), i, kKind);
        PyObject *name = PyTuple_GET_ITEM(state.get(), kIntFields);
        int frames = seqi(state.get(), kIntFields + 1, kKind);
        QV_REQUIRE(frames >= 0 && frames <= kMaxFrames, PyExc_ValueError,
                   "ZelSprite state frame count must be 0 to %d, not %d", kMaxFrames, frames);
        Owned subimages = Owned::check(PyList_New(0));
        Owned scalecache = Owned::check(PyDict_New());

        ZelSprite *s = as_sprite(self);
        for (Py_ssize_t i = 0; i < kIntFields; ++i)
            s->*int_fields[i] = values[i];
        replace_ref(s->name, name);
        replace_ref(s->subimages, subimages.get());
        replace_ref(s->scalecache, scalecache.get());

        Owned args = Owned::check(Py_BuildValue("(OOi)", self, name, frames));
        call_loader(HostFn::SpriteData_load_images, args.get());
        publish_record(name, self);
        return Owned::none();
    });
}

PyNumberMethods ZelSprite_as_number = {
    .nb_int = ZelSprite_nb_int,
    .nb_float = ZelSprite_nb_float,
};

PyMethodDef ZelSprite_methods[] = {
    {"__reduce__", ZelSprite_reduce, METH_NOARGS, "__reduce__($self, /)\n--\n\n"},
    {"__setstate__", ZelSprite_setstate, METH_O, "__setstate__($self, state, /)\n--\n\nUnpickler"},
    {nullptr, nullptr, 0, nullptr},
};

#define QV_INT_MEMBER(field, doc) member(#field, T_INT, offsetof(ZelSprite, field), doc)
#define QV_OBJECT_MEMBER(field) member(#field, T_OBJECT_EX, offsetof(ZelSprite, field))

PyMemberDef ZelSprite_members[] = {
    QV_INT_MEMBER(w, "unscaled sprite width."),
    QV_INT_MEMBER(h, "unscaled sprite height."),
    QV_INT_MEMBER(xorigin, nullptr),
    QV_INT_MEMBER(yorigin, nullptr),
    QV_INT_MEMBER(leftbound, nullptr),
    QV_INT_MEMBER(rightbound, nullptr),
    QV_INT_MEMBER(topbound, nullptr),
    QV_INT_MEMBER(bottombound, nullptr),
    QV_INT_MEMBER(transparent, nullptr),
    QV_INT_MEMBER(use_video_memory, nullptr),
    QV_INT_MEMBER(load_only_on_use, nullptr),
    QV_INT_MEMBER(smooth_edges, nullptr),
    QV_INT_MEMBER(preload_texture, nullptr),
    QV_INT_MEMBER(bounding_box_type, nullptr),
    QV_INT_MEMBER(precise_collision_checking, nullptr),
    QV_OBJECT_MEMBER(name),
    QV_OBJECT_MEMBER(subimages),
    QV_OBJECT_MEMBER(scalecache),
    {nullptr, 0, 0, 0, nullptr},
};

#undef QV_INT_MEMBER
#undef QV_OBJECT_MEMBER

} // namespace

PyTypeObject ZelSprite_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "quorvel.ZelSprite",
    .tp_basicsize = sizeof(ZelSprite),
    .tp_dealloc = ZelSprite_dealloc,
    .tp_as_number = &ZelSprite_as_number,
    .tp_str = ZelSprite_str,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "ZelSprite()\n--\n\nZel-compatible sprites.",
    .tp_traverse = ZelSprite_traverse,
    .tp_clear = ZelSprite_clear,
    .tp_richcompare = Object_AsInt_richcompare,
    .tp_methods = ZelSprite_methods,
    .tp_members = ZelSprite_members,
    .tp_new = ZelSprite_new,
};

int add_ZelSprite(PyObject *module) {
    return add_type(module, &ZelSprite_Type, "ZelSprite");
}

// The caller's surface is copied (converted to the display's format), never changed or held.
namespace {

// `s` in the display's format, or, when `s` has per-pixel alpha, in the display's layout
// with alpha and blended as pygame's convert_alpha() gives it: a frame keeps its clear pixels.
SurfacePtr display_copy(SDL_Surface *s) {
    const SDL_PixelFormat *display = screen()->format;
    if (s->format->Amask == 0)
        return SurfacePtr(SDL_ConvertSurface(s, display, 0));
    const px::Layout l = px::rgba_layout(display);
    const Uint32 format = SDL_MasksToPixelFormatEnum(32, l.r, l.g, l.b, l.a);
    SurfacePtr copy(SDL_ConvertSurfaceFormat(s, format, 0));
    if (copy)
        SDL_SetSurfaceBlendMode(copy.get(), SDL_BLENDMODE_BLEND);
    return copy;
}

} // namespace

PyObject *ZelSprite_from_surface(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"ZelSprite_from_surface", {"surface", "name"}, 1};
        PyObject *surface = nullptr, *name = nullptr;
        parse_args(args, sig, surface, name);
        // Converted and measured before anything allocates: the collector may run a finaliser
        // that closes the display, and the source may be the display.
        int w = 0, h = 0;
        SurfacePtr converted;
        {
            const Pinned source =
                pin(surface, "ZelSprite_from_surface() argument 'surface'", PinFor::sdl);
            w = source.sdl()->w;
            h = source.sdl()->h;
            converted = display_copy(source.sdl());
        }
        Owned frame = surface_new(std::move(converted));

        Owned self = Owned::check(ZelSprite_new(&ZelSprite_Type, nullptr, nullptr));
        ZelSprite *s = as_sprite(self.get());
        if (name != nullptr)
            replace_ref(s->name, name);
        s->w = s->rightbound = w;
        s->h = s->bottombound = h;
        check(PyList_Append(s->subimages, frame.get()));
        return self;
    });
}
