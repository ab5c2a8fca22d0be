// Module entry: the function table, type registration, pygame binding, random seed and the
// host modules, plus the few functions that belong to no subsystem.
#include "module/args.h"
#include "module/debug.h"
#include "module/host.h"
#include "module/messages.h"
#include "module/state.h"
#include "module/surface.h"
#include "particles/particles.h"
#include "pixels/functions.h"
#include "pixels/kernels.h"
#include "records/background.h"
#include "records/beancounter.h"
#include "records/floatlist8.h"
#include "records/sprite.h"
#include "records/tile.h"
#include "rooms/instancelist.h"
#include "records/zelroom.h"
#include "rooms/rooms.h"
#include "transforms/spritedraw.h"
#include "transforms/transforms.h"
#include "values/zelvar.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

using namespace qv;

namespace {

// set_SDL_screen(screen): holds the display Surface and derives white in its format.
PyObject *set_SDL_screen(PyObject *, PyObject *args) {
    // The lambda reports failure by throwing, and guard turns that into the null return with an
    // exception set that Python expects. The steps inside are ordered so that both the argument
    // count and the surface are checked before any global is written, and a rejected call leaves
    // the previous display in place.
    return guard([&] {
        // A single name with no explicit `required` makes the argument mandatory, because
        // `required` defaults to the number of names. Being static, the signature is built once
        // and shared by later calls.
        static const Signature sig{"set_SDL_screen", {"screen"}};
        PyObject *screen_obj = nullptr;
        parse_args(args, sig, screen_obj);
        SDL_Surface *s = surface_of(screen_obj, "set_SDL_screen() argument");
        // The Python object is kept beside the raw pointer because the SDL_Surface belongs to the
        // pygame Surface. Without a held reference, g_screen would dangle once the script dropped
        // its last one. g_screen_pyobj and g_screen must therefore change together.
        replace_ref(g_screen_pyobj, screen_obj);
        g_screen = s;
        // White has all the bits of the three colour channels set, so it is the OR of their masks.
        // Masks of 0xFF0000, 0xFF00 and 0xFF give 0x00FFFFFF, while a format with its channels
        // elsewhere gives another value. The alpha mask is left out, so alpha bits stay zero. The
        // value depends on the surface's format and has to be derived again whenever the display
        // changes.
        COLOR_WHITE = int32_t(s->format->Rmask | s->format->Gmask | s->format->Bmask);
        return Owned::none();
    });
}

// Takes any positional arguments, ignores them and returns None whatever SDL answers. SDL counts
// initialisations per subsystem, so a call after pygame has already started video only raises that
// count.
PyObject *init_subsystems(PyObject *, PyObject *) {
    SDL_InitSubSystem(SDL_INIT_VIDEO); // what SDL reports is not the caller's concern
    Py_RETURN_NONE;
}

// A function a debugger can stop in when a script calls it.
PyObject *breakable(PyObject *, PyObject *) {
    PySys_WriteStdout("breakable\n");
    // Flushing pushes the line out of the buffer at once, so it is visible while a debugger holds
    // the process stopped further on.
    flush_stdout();
    Py_RETURN_NONE;
}

// _state(): the scalar module-wide state, for tests and debugging.
PyObject *module_state(PyObject *, PyObject *) {
    // The format string and the argument list are matched by position, and a mismatch in C type is
    // undefined behaviour, hence the explicit casts. COLOR_WHITE goes through uint32_t first, so a
    // value with its top bit set is not sign-extended: a stored -256 is reported as 4294967040
    // (0xFFFFFF00). The "O" code takes a new reference for the dict and cannot accept a null
    // pointer, so None stands in until a display has been set.
    return Py_BuildValue("{s:k,s:d,s:d,s:i,s:L,s:O}", "COLOR_WHITE",
                         (unsigned long)uint32_t(COLOR_WHITE), "g_view_xscale", g_view_xscale,
                         "g_view_yscale", g_view_yscale, "current_fps", int(current_fps),
                         "this_second", (long long)this_second, "screen",
                         g_screen_pyobj ? g_screen_pyobj : Py_None);
}

// _simd_level(): the level the pixel kernels run at.
PyObject *simd_level(PyObject *, PyObject *) {
    return PyUnicode_FromString(px::simd_level_name(px::simd_level()));
}

// The test hooks that need this module's own state (its records, the display, the frame
// clock), handed to the test hooks module (built apart, never installed), which adds them to
// itself; a script of the installed package cannot call them.
PyMethodDef test_functions[] = {
    {"part_type_fields", part::part_type_fields_fn, METH_VARARGS,
     "part_type_fields(handle, /)\n--\n\nThe fields of a particle type record as a dict."},
    {"particle_fields", part::particle_fields_fn, METH_VARARGS,
     "particle_fields(particle, /)\n--\n\nThe fields of a particle record as a dict."},
    {"part_type_cache", part::part_type_cache_fn, METH_VARARGS,
     "part_type_cache(handle, /)\n--\n\n"
     "A particle type's prepared images, {key tuple: copy of the image}."},
    {"color_as_int", color_as_int_fn, METH_VARARGS,
     "color_as_int(colour, /)\n--\n\n"
     "A script colour as a value in the display's pixel format."},
    {"set_frame_clock", set_frame_clock_fn, METH_VARARGS,
     "set_frame_clock(seconds, /)\n--\n\n"
     "The seconds the frame counter reads, or None for the wall clock."},
    {nullptr, nullptr, 0, nullptr},
};

// The kernels' dispatch state, so that the SIMD level the test hooks module sets is the one
// quorvel's kernels run at, and the test functions above. Not usable from Python.
bool export_test_interface(PyObject *module) {
    // The capsule carries a bare pointer and has no destructor, so dropping it frees nothing; the
    // dispatch state has to outlive it. A consumer must ask for exactly this name, since
    // PyCapsule_GetPointer compares names and fails on a mismatch.
    Owned dispatch =
        Owned::steal(PyCapsule_New(px::dispatch_state(), "quorvel._kernel_dispatch", nullptr));
    // PyModule_AddObjectRef takes its own reference and does not steal one, so the Owned still
    // releases its reference on both the success and the failure path.
    if (!dispatch || PyModule_AddObjectRef(module, "_kernel_dispatch", dispatch.get()) < 0)
        return false;
    // The capsule points at the static array itself, not at a copy, so the array must keep static
    // storage and its closing null entry, by which a reader finds the end.
    Owned functions =
        Owned::steal(PyCapsule_New(test_functions, "quorvel._test_functions", nullptr));
    // When PyCapsule_New failed, `functions` is empty and the && stops before get() is used. The
    // result is then false with the exception from the capsule still set.
    return functions && PyModule_AddObjectRef(module, "_test_functions", functions.get()) == 0;
}

// _bindings(): every host binding by its dotted name, None where it is empty.
PyObject *host_bindings(PyObject *, PyObject *) {
    // bindings_dict may throw, and an exception must not cross into the interpreter's C code, so
    // it runs inside guard.
    return guard([] { return bindings_dict(); });
}

// The interpreter keeps pointers into this table for as long as the functions live, so it must
// have static storage, and the null entry marks its end. The flag of each entry has to match the C
// signature: METH_O passes the single argument itself, METH_VARARGS a tuple, METH_NOARGS a null
// second argument. draw_sprite_ext is METH_FASTCALL and receives an array and a count, which is
// why it needs the cast; changing its flag without its signature would make the interpreter call
// it with the wrong arguments. Text up to the "--" line in a docstring becomes the function's
// signature for introspection.
PyMethodDef QuorvelDefs[] = {
    {"breakable", breakable, METH_VARARGS, "breakable(*args)\n--\n\nA hook for GDB."},
    {"init_subsystems", init_subsystems, METH_VARARGS,
     "init_subsystems(*args)\n--\n\nInitialize the subsystem variables."},
    {"CParticle_new", part::CParticle_new, METH_VARARGS,
     "CParticle_new(handle, x, y, /)\n--\n\nCreate a new particle."},
    {"CParticle_new_size_color", part::CParticle_new_size_color, METH_VARARGS,
     "CParticle_new_size_color(handle, x, y, size, color, /)\n--\n\n"
     "Create a new particle of a given size and color."},
    {"CParticle_step", part::CParticle_step, METH_O,
     "CParticle_step(particle, /)\n--\n\nPer-particle step function."},
    {"CParticle_dec_ttl", part::CParticle_dec_ttl, METH_O,
     "CParticle_dec_ttl(particle, /)\n--\n\nDecrement the particle TTL and return the new value."},
    {"CParticle_dec_ttl_and_render", part::CParticle_dec_ttl_and_render, METH_VARARGS,
     "CParticle_dec_ttl_and_render(particle, dx, dy, /)\n--\n\n"
     "Decrement the particle TTL and render if the particle still should exist."},
    {"CParticle_attach_beancounter", part::CParticle_attach_beancounter, METH_VARARGS,
     "CParticle_attach_beancounter(particle, counter, /)\n--\n\n"
     "Attach a beancounter to the particle.  The beancounter will be increased.  Destroying "
     "the particle will decrease it.  If there is a preexisting beancounter, it will be "
     "decreased."},
    {"CParticle_type_cache_clear", part::CParticle_type_cache_clear, METH_VARARGS,
     "CParticle_type_cache_clear(handle, /)\n--\n\n"
     "Remove cache of prerendered particle surfaces for this type."},
    {"particles_step_and_render", part::particles_step_and_render, METH_VARARGS,
     "particles_step_and_render(particles, dx, dy, /)\n--\n\n"
     "Step every particle of the list in order and draw the living ones; remove the dead "
     "ones from the list in place, keeping the order. Return the number alive."},
    {"particles_step", part::particles_step, METH_VARARGS,
     "particles_step(particles, /)\n--\n\n"
     "Step every particle of the list in order; remove the dead ones from the list in place, "
     "keeping the order. Return the number alive."},
    {"particles_burst", part::particles_burst, METH_VARARGS,
     "particles_burst(handle, x, y, n, particles, counter=None, /)\n--\n\n"
     "Append n new particles of the type at (x, y) to the list, as n calls of CParticle_new; "
     "attach each to the counter if one is given."},
    {"set_SDL_screen", set_SDL_screen, METH_VARARGS,
     "set_SDL_screen(screen, /)\n--\n\nStore the SDL screen in a C variable."},
    {"RegisterInstancesDict", RegisterInstancesDict, METH_VARARGS,
     "RegisterInstancesDict(instances, base_type, zero_type, particlesystem_type, /)\n--\n\n"
     "Store data for InstanceList."},
    {"flip_vh", py_flip_vh, METH_VARARGS, "flip_vh(surface, /)\n--\n\nFlip a surface."},
    {"flip_v", py_flip_v, METH_VARARGS, "flip_v(surface, /)\n--\n\nFlip a surface."},
    {"flip_h", py_flip_h, METH_VARARGS, "flip_h(surface, /)\n--\n\nFlip a surface."},
    {"part_type_alpha2", part::part_type_alpha2, METH_VARARGS,
     "part_type_alpha2(handle, start, end, /)\n--\n\nSet start and end alphas, linear "
     "interpolation."},
    {"part_type_alpha3", part::part_type_alpha3, METH_VARARGS,
     "part_type_alpha3(handle, start, half, end, /)\n--\n\nSet start/half/end alphas."},
    {"part_type_blend", part::part_type_blend, METH_VARARGS,
     "part_type_blend(handle, mode, /)\n--\n\nSet particle blend mode flag."},
    {"part_type_color3", part::part_type_color3, METH_VARARGS,
     "part_type_color3(handle, start, half, end, /)\n--\n\nLowlevel color3 implementation.  "
     "Expects ints."},
    {"part_type_create", part::part_type_create, METH_VARARGS,
     "part_type_create(*args)\n--\n\nC implementation of part_type_create."},
    {"part_type_direction", part::part_type_direction, METH_VARARGS,
     "part_type_direction(handle, min, max, incr, wiggle, /)\n--\n\n"
     "Set the direction min/max/incr/wiggle."},
    {"part_type_gravity", part::part_type_gravity, METH_VARARGS,
     "part_type_gravity(handle, amount, direction, /)\n--\n\n"
     "Set the gravity strength and angle."},
    {"part_type_life", part::part_type_life, METH_VARARGS,
     "part_type_life(handle, min, max, /)\n--\n\n"
     "Set the particle minimum and maximum lifespan in frames."},
    {"part_type_orientation", part::part_type_orientation, METH_VARARGS,
     "part_type_orientation(handle, min, max, incr, wiggle, relative, /)\n--\n\n"
     "Set the orientation min/max/incr/wiggle/relativity for this particle type."},
    {"part_type_scale", part::part_type_scale, METH_VARARGS,
     "part_type_scale(handle, xscale, yscale, /)\n--\n\n"
     "Set the x and y scale factors for the particle type."},
    {"part_type_shape", part::part_type_shape, METH_VARARGS,
     "part_type_shape(handle, surface, /)\n--\n\nSet the shape of a particle type."},
    {"part_type_size", part::part_type_size, METH_VARARGS,
     "part_type_size(handle, min, max, incr, wiggle, /)\n--\n\n"
     "Set min/max/incr/wiggle for particle size."},
    {"part_type_speed", part::part_type_speed, METH_VARARGS,
     "part_type_speed(handle, min, max, incr, wiggle, /)\n--\n\n"
     "Set min/max/incr/wiggle por particle speed."},
    {"part_type_sprite", part::part_type_sprite, METH_VARARGS,
     "part_type_sprite(handle, sprite, animate, stretch, random, /)\n--\n\n"
     "Set particle type to use a sprite/animated/stretched/random"},
    {"rotoscale", py_rotoscale, METH_VARARGS,
     "rotoscale(surface, xscale, yscale, angle, /)\n--\n\n"
     "Rotate and scale a Pygame surface; return a new Pygame surface."},
    {"scale", py_scale, METH_VARARGS,
     "scale(surface, xscale, yscale, /)\n--\n\nScale a Pygame surface."},
    {"ZelSprite_from_surface", ZelSprite_from_surface, METH_VARARGS,
     "ZelSprite_from_surface(surface, name=None, /)\n--\n\n"
     "Create a new ZelSprite from a Pygame surface."},
    {"draw_sprite_ext",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_draw_sprite_ext)), METH_FASTCALL,
     "draw_sprite_ext(sprite, subimg, x, y, xscale, yscale, angle, colour, alpha, /)\n--\n\n"
     "Draw a sprite."},
    {"Room_Draw", Room_Draw, METH_VARARGS,
     "Room_Draw(room, surface, /)\n--\n\nDraw the current room."},
    {"draw_rectangle", draw_rectangle, METH_VARARGS,
     "draw_rectangle(x1, y1, x2, y2, outline=0.0, /)\n--\n\nDraw a rectangle."},
    {"sprite_scalecache_add", py_sprite_scalecache_add, METH_VARARGS,
     "sprite_scalecache_add(spr, key, subimg, w, h, clockwise, coloro, colori, alpha, flatten, /)"
     "\n--\n\nBuild a transformed subimage of a sprite and store it in the sprite's scalecache."},
    {"fill_translucent", px::fill_translucent, METH_VARARGS,
     "fill_translucent(surface, x1, y1, x2, y2, color, alpha, /)\n--\n\n"
     "Draw a rectangle, possibly with alpha blending."},
    {"fast_draw_gradient_v", px::fast_draw_gradient_v, METH_VARARGS,
     "fast_draw_gradient_v(surface, x1, y1, x2, y2, col_t, col_b, alpha, /)\n--\n\n"
     "Draw a vertical gradient, with alpha blending."},
    {"fast_draw_gradients_vc", px::fast_draw_gradients_vc, METH_VARARGS,
     "fast_draw_gradients_vc(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_2, alpha2, /)"
     "\n--\n\nDraw a vertical translucent gradient, then fill translucently."},
    {"fast_draw_gradients_vv", px::fast_draw_gradients_vv, METH_VARARGS,
     "fast_draw_gradients_vv(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_t2, col_b2, "
     "alpha2, /)\n--\n\nDraw two vertical translucent gradients."},
    {"fast_draw_gradients_vcv", px::fast_draw_gradients_vcv, METH_VARARGS,
     "fast_draw_gradients_vcv(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_2, alpha2, "
     "col_t3, col_b3, alpha3, /)\n--\n\n"
     "Draw a vertical gradient, a constant, and another vgrad, each alphablent."},
    {"fast_draw_gradients_vcvvc", px::fast_draw_gradients_vcvvc, METH_VARARGS,
     "fast_draw_gradients_vcvvc(surface, x1, y1, x2, y2, col_t1, col_b1, alpha1, col_2, alpha2, "
     "col_t3, col_b3, alpha3, col_t4, col_b4, alpha4, col_5, alpha5, /)\n--\n\n"
     "More complex gradients."},
    {"fast_draw_rectangle_color", px::fast_draw_rectangle_color, METH_VARARGS,
     "fast_draw_rectangle_color(x1, y1, x2, y2, col_tl, col_tr, col_br, col_bl, alpha, outline, /)"
     "\n--\n\nC core for draw_rectangle_color."},
    {"_simd_level", simd_level, METH_NOARGS, "The active SIMD level of the pixel kernels."},
    {"random_seed", part::random_seed, METH_VARARGS,
     "random_seed(seed, /)\n--\n\nSeed the random generator of particle creation and stepping: "
     "the same seed gives the same particles."},
    {"_state", module_state, METH_NOARGS, "The module-wide scalar state as a dict."},
    {"_bindings", host_bindings, METH_NOARGS, "The host bindings as a dict, None where empty."},
    {nullptr, nullptr, 0, nullptr},
};

// State lives in process-wide globals such as g_screen and zel6, so m_size is -1: the interpreter
// allocates no per-module state, and the module does not support sub-interpreters. The definition
// must be static because the module object keeps a pointer to it.
PyModuleDef quorvel_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "quorvel",
    .m_doc = "Native speed-ups for a 2-D game runtime written in Python on pygame 2: the script\n"
             "variable ZelVar, resource records, pixel operations, particles and surface\n"
             "transforms.\n\n"
             "Import it after the runtime's modules zel6 and zelapi, then hand over the display\n"
             "with set_SDL_screen(surface) and the registries with RegisterInstancesDict(...).",
    .m_size = -1,
    .m_methods = QuorvelDefs,
};

// One step of type registration, pairing the function that adds a type with the text to print if
// that fails.
struct TypeEntry {
    // Returns a negative value on failure, with a Python exception expected to be set.
    int (*add)(PyObject *module);
    const char *failure; // written to standard error when the type cannot be readied, if set
};

// Registration order is fixed; the first failure ends it and fails the import.
const TypeEntry type_entries[] = {
    {add_ZelVar, nullptr},
    {add_ZelSprite, "ZelSprite_Type not ready.\n"},
    {add_BackgroundData, "BackgroundData_Type not ready.\n"},
    {add_RoomTileData, "RoomTileData_Type not ready.\n"},
    {add_InstanceList, nullptr},
    {add_ZelRoom, "ZelRoom_Type not ready.\n"},
    {add_Floatlist8, "Floatlist8_Type not ready.\n"},
    {add_Beancounter, "Beancounter_Type not ready.\n"},
};

// Runs the table from top to bottom and stops at the first failure. If add_ZelRoom fails, the five
// types before it have already been added, its message is printed, and Floatlist8 and Beancounter
// are never tried. The half-filled module is then discarded by the caller.
bool register_types(PyObject *module) {
    for (const TypeEntry &entry : type_entries) {
        if (entry.add(module) < 0) {
            // The text goes to standard error in addition to the pending exception and does not
            // replace it. A null result from the init function without an exception would surface
            // as a SystemError, so the adder has to leave one set.
            if (entry.failure)
                PySys_WriteStderr("%s", entry.failure);
            return false;
        }
    }
    return true;
}

// Gives 32 bits for seeding and cannot fail: each step that goes wrong simply leaves the
// time-based value in place.
uint32_t random_word() {
    uint32_t word = uint32_t(time(nullptr)); // fallback when the kernel's pool is unreadable
    int fd = open("/dev/urandom", O_RDONLY);
    if (fd >= 0) {
        uint32_t read_word;
        // Only a full four-byte read is accepted. A short read or an error leaves read_word partly
        // or wholly unset, so it must not reach the result.
        if (read(fd, &read_word, sizeof read_word) == ssize_t(sizeof read_word))
            word = read_word;
        // Closed whether or not the read succeeded, so a failed read does not leak the descriptor.
        close(fd);
    }
    return word;
}

// Adapter for the message sink. The text is passed as an argument to "%s" and not as the format,
// so a percent sign inside a message is printed literally and cannot consume arguments that do not
// exist.
void write_stdout(const char *text) {
    PySys_WriteStdout("%s", text);
}

// The counterpart for sys.stderr, with the same "%s" protection for percent signs.
void write_stderr(const char *text) {
    PySys_WriteStderr("%s", text);
}

// Fills the globals zel6, zelapi and zelapi__dict__. PyImport_AddModule does not run an import: it
// returns the entry in sys.modules, or puts a new empty module there when none exists. That is why
// the runtime has to import both modules first. On false, a Python exception is set and the
// globals filled so far keep their values.
bool take_host_modules() {
    zel6 = PyImport_AddModule("zel6");
    if (zel6 == nullptr)
        return false;
    // PyImport_AddModule returns a borrowed reference. The global outlives this call, so it needs
    // one of its own, or removing the module from sys.modules could free it.
    Py_INCREF(zel6);
    zelapi = PyImport_AddModule("zelapi");
    if (zelapi == nullptr)
        return false;
    Py_INCREF(zelapi);
    // PyObject_GetAttrString already returns a new reference, so no increment follows here. The
    // dict is the module's live namespace, and later changes to zelapi's attributes show through
    // it.
    zelapi__dict__ = PyObject_GetAttrString(zelapi, "__dict__");
    return zelapi__dict__ != nullptr;
}

} // namespace

// Builds the module in a fixed sequence and returns null with an exception set as soon as one step
// fails. The Owned holding the module releases it on those early exits, though globals that were
// already set are not rolled back.
PyMODINIT_FUNC PyInit_quorvel() {
    Owned module = Owned::steal(PyModule_Create(&quorvel_module));
    if (!module)
        return nullptr;
    // Installed before the types, pygame and the host modules are handled, so text sent through
    // the sink from any of those steps already goes to Python's sys.stdout and sys.stderr.
    message_sink() = {write_stdout, write_stderr};
    if (PyModule_AddStringConstant(module.get(), "__version__", QUORVEL_VERSION) < 0)
        return nullptr;
    // The || chain runs the steps from left to right and skips the rest after a failure, so pygame
    // is not bound unless all types are registered, and the test capsules come last.
    if (!register_types(module.get()) || !bind_pygame() || !export_test_interface(module.get()))
        return nullptr;
    uint32_t word = random_word();
    {
        // The handle type is learnt from a throw-away particle type, made and freed at once.
        Owned probe = Owned::steal(guard([] { return part::new_type_handle(); }));
        // guard has already turned a thrown error into a pending exception, so returning null is
        // enough to fail the import.
        if (!probe)
            return nullptr;
        // The type is kept so that it can be recognised later. The probe is released at the end of
        // this block, so the global takes its own reference to the type and does not rely on the
        // probe's.
        g_cobject_type_pointer = Py_TYPE(probe.get());
        Py_INCREF(g_cobject_type_pointer);
    }
    // The process ids are mixed in so that processes which got the same word, for instance from
    // the clock in the same second, still differ. The parent's id is shifted to the upper half so
    // that it does not just cancel against the nearby id of the child. With word 0x65000000, pid
    // 0x1234 and parent 1 the seed is 0x65011234.
    srand48(long(word ^ uint32_t(getpid()) ^ (uint32_t(getppid()) << 16)));
    // The steps above run before the host module globals are filled in, so code called from them
    // cannot count on zel6 or zelapi.
    if (!take_host_modules())
        return nullptr;
    // Ownership passes to the interpreter. Returning get() instead would let the Owned drop the
    // reference on the way out.
    return module.release();
}
