// Module entry: the function table, type registration, pygame binding, random seed and the
// host modules, plus the few functions that belong to no subsystem, and the capsule of the
// test hooks (entry/testhooks_api.h).
#include "module/args.h"
#include "module/checks.h"
#include "module/debug.h"
#include "module/host.h"
#include "module/messages.h"
#include "module/names.h"
#include "module/state.h"
#include "module/surface.h"
#include "entry/docstrings.h"
#include "entry/testhooks_api.h"
#include "particles/handles.h"
#include "particles/particles.h"
#include "pixels/functions_py.h"
#include "pixels/kernels.h"
#include "records/background.h"
#include "records/beancounter.h"
#include "records/floatlist8.h"
#include "records/sprite.h"
#include "records/tile.h"
#include "rooms/instance.h"
#include "rooms/instancelist.h"
#include "records/zelroom.h"
#include "rooms/frame_stats.h"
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
    // The body returns an Owned and guard hands the interpreter the plain reference. The callers
    // of guard further down read a null from it as failure.
    return guard([&] {
        // A local static is built on the first call and shared by later ones, so a call does not
        // pay for it again.
        static const Signature sig{"set_SDL_screen", {"screen"}};
        PyObject *screen_obj = nullptr;
        parse_args(args, sig, screen_obj);
        set_screen(screen_obj, "set_SDL_screen() argument 'screen'");
        return Owned::none();
    });
}

// Both parameters are unnamed because they are not read; METH_VARARGS still lets a script pass any
// positional arguments.
PyObject *init_subsystems(PyObject *, PyObject *) {
    // SDL counts the starts of a subsystem, so calling this when pygame already has video running
    // does no second setup.
    SDL_InitSubSystem(SDL_INIT_VIDEO); // what SDL reports is not the caller's concern
    Py_RETURN_NONE;
}

// A function a debugger can stop in when a script calls it.
PyObject *breakable(PyObject *, PyObject *) {
    // This writes through Python's sys.stdout, so a script that redirects it sees the line too.
    PySys_WriteStdout("breakable\n");
    // Without the flush the line could sit in a buffer while the process is held in a debugger.
    flush_stdout();
    Py_RETURN_NONE;
}

// _simd_level(): the level the pixel kernels run at.
PyObject *simd_level(PyObject *, PyObject *) {
    // A new string, or null with the error set when memory runs out, which is what the interpreter
    // expects.
    return PyUnicode_FromString(px::simd_level_name(px::simd_level()));
}

// The flag in each row must match how the C function reads its arguments: METH_VARARGS passes a
// tuple, METH_O the single object itself, METH_NOARGS null and METH_FASTCALL an array with a
// count. The compiler does not check this, least of all for draw_sprite_ext, whose different
// signature needs the cast through void (*)(). The row of nulls ends the table, so new rows go
// above it. The module keeps pointers into the table, which must therefore live as long as the
// process.
PyMethodDef QuorvelDefs[] = {
    {"breakable", breakable, METH_VARARGS, doc::breakable},
    {"init_subsystems", init_subsystems, METH_VARARGS, doc::init_subsystems},
    {"CParticle_new", part::CParticle_new, METH_VARARGS, doc::CParticle_new},
    {"CParticle_new_size_color", part::CParticle_new_size_color, METH_VARARGS,
     doc::CParticle_new_size_color},
    {"CParticle_step", part::CParticle_step, METH_O, doc::CParticle_step},
    {"CParticle_dec_ttl", part::CParticle_dec_ttl, METH_O, doc::CParticle_dec_ttl},
    {"CParticle_dec_ttl_and_render", part::CParticle_dec_ttl_and_render, METH_VARARGS,
     doc::CParticle_dec_ttl_and_render},
    {"CParticle_attach_beancounter", part::CParticle_attach_beancounter, METH_VARARGS,
     doc::CParticle_attach_beancounter},
    {"CParticle_type_cache_clear", part::CParticle_type_cache_clear, METH_VARARGS,
     doc::CParticle_type_cache_clear},
    {"particles_step_and_render", part::particles_step_and_render, METH_VARARGS,
     doc::particles_step_and_render},
    {"particles_step", part::particles_step, METH_VARARGS, doc::particles_step},
    {"_random_state", part::random_state, METH_VARARGS,
     "_random_state(state=None, /)\n--\n\n"
     "The 48-bit state of the particles' random numbers, as an int; given one, set it "
     "instead (and still return the state it replaced). Saved games keep it."},
    {"_particle_state", part::particle_state, METH_O,
     "_particle_state(particle, /)\n--\n\n"
     "The particle's fields but its counter, as a tuple: (type, x, y, direction, speed, xvel, "
     "yvel, size, ttl, startcolor, halfcolor, endcolor, lifespan, angle). Saved games keep "
     "particles through it."},
    {"_particle_restore", part::particle_restore, METH_O,
     "_particle_restore(state, /)\n--\n\n"
     "A new particle with the fields of a tuple that _particle_state gave, counted by no "
     "counter."},
    {"particles_burst", part::particles_burst, METH_VARARGS, doc::particles_burst},
    {"set_SDL_screen", set_SDL_screen, METH_VARARGS, doc::set_SDL_screen},
    {"RegisterInstancesDict", RegisterInstancesDict, METH_VARARGS, doc::RegisterInstancesDict},
    {"flip_vh", py_flip_vh, METH_VARARGS, doc::flip_vh},
    {"flip_v", py_flip_v, METH_VARARGS, doc::flip_v},
    {"flip_h", py_flip_h, METH_VARARGS, doc::flip_h},
    {"part_type_alpha2", part::part_type_alpha2, METH_VARARGS, doc::part_type_alpha2},
    {"part_type_alpha3", part::part_type_alpha3, METH_VARARGS, doc::part_type_alpha3},
    {"part_type_blend", part::part_type_blend, METH_VARARGS, doc::part_type_blend},
    {"part_type_color3", part::part_type_color3, METH_VARARGS, doc::part_type_color3},
    {"part_type_create", part::part_type_create, METH_VARARGS, doc::part_type_create},
    {"part_type_direction", part::part_type_direction, METH_VARARGS, doc::part_type_direction},
    {"part_type_gravity", part::part_type_gravity, METH_VARARGS, doc::part_type_gravity},
    {"part_type_life", part::part_type_life, METH_VARARGS, doc::part_type_life},
    {"part_type_orientation", part::part_type_orientation, METH_VARARGS,
     doc::part_type_orientation},
    {"part_type_scale", part::part_type_scale, METH_VARARGS, doc::part_type_scale},
    {"part_type_shape", part::part_type_shape, METH_VARARGS, doc::part_type_shape},
    {"part_type_size", part::part_type_size, METH_VARARGS, doc::part_type_size},
    {"part_type_speed", part::part_type_speed, METH_VARARGS, doc::part_type_speed},
    {"part_type_sprite", part::part_type_sprite, METH_VARARGS, doc::part_type_sprite},
    {"rotoscale", py_rotoscale, METH_VARARGS, doc::rotoscale},
    {"scale", py_scale, METH_VARARGS, doc::scale},
    {"ZelSprite_from_surface", ZelSprite_from_surface, METH_VARARGS, doc::ZelSprite_from_surface},
    {"draw_sprite_ext",
     reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(py_draw_sprite_ext)), METH_FASTCALL,
     doc::draw_sprite_ext},
    {"Room_Draw", Room_Draw, METH_VARARGS, doc::Room_Draw},
    {"set_frame_stats", set_frame_stats_fn, METH_VARARGS, doc::set_frame_stats},
    {"frame_stats", frame_stats_fn, METH_NOARGS, doc::frame_stats},
    {"set_checks", set_checks, METH_VARARGS, doc::set_checks},
    {"Room_DrawBackgrounds", Room_DrawBackgrounds, METH_VARARGS, doc::Room_DrawBackgrounds},
    {"draw_rectangle", draw_rectangle, METH_VARARGS, doc::draw_rectangle},
    {"sprite_scalecache_add", py_sprite_scalecache_add, METH_VARARGS, doc::sprite_scalecache_add},
    {"fill_translucent", px::fill_translucent, METH_VARARGS, doc::fill_translucent},
    {"fast_draw_gradient_v", px::fast_draw_gradient_v, METH_VARARGS, doc::fast_draw_gradient_v},
    {"fast_draw_gradients_vc", px::fast_draw_gradients_vc, METH_VARARGS,
     doc::fast_draw_gradients_vc},
    {"fast_draw_gradients_vv", px::fast_draw_gradients_vv, METH_VARARGS,
     doc::fast_draw_gradients_vv},
    {"fast_draw_gradients_vcv", px::fast_draw_gradients_vcv, METH_VARARGS,
     doc::fast_draw_gradients_vcv},
    {"fast_draw_gradients_vcvvc", px::fast_draw_gradients_vcvvc, METH_VARARGS,
     doc::fast_draw_gradients_vcvvc},
    {"fast_draw_rectangle_color", px::fast_draw_rectangle_color, METH_VARARGS,
     doc::fast_draw_rectangle_color},
    {"_simd_level", simd_level, METH_NOARGS, "The active SIMD level of the pixel kernels."},
    {"random_seed", part::random_seed, METH_VARARGS, doc::random_seed},
    {nullptr, nullptr, 0, nullptr},
};

// An m_size of -1 says that the module keeps its state in globals, so it does not support a
// separate copy for each sub-interpreter. The order given in m_doc matters, since import already
// takes the host's modules.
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

// One step of type registration: add puts the type into the module and returns a negative number
// on failure. The text may be null, and then nothing is printed.
struct TypeEntry {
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
    {add_ZelInstance, nullptr},
};

// Goes through type_entries from the top and stops at the first failure. A false result makes
// PyInit_quorvel return null, which drops the half-filled module.
bool register_types(PyObject *module) {
    for (const TypeEntry &entry : type_entries) {
        if (entry.add(module) < 0) {
            // The message only adds to the Python error; a null text must be skipped, as the
            // format reads it as a string.
            if (entry.failure)
                PySys_WriteStderr("%s", entry.failure);
            return false;
        }
    }
    return true;
}

// Gives 32 bits for the seed and cannot fail: a missing device or a short read leaves the time in
// seconds as the word.
uint32_t random_word() {
    uint32_t word = uint32_t(time(nullptr)); // fallback when the kernel's pool is unreadable
    int fd = open("/dev/urandom", O_RDONLY);
    // Descriptor 0 is valid, so the test is for zero or more.
    if (fd >= 0) {
        // The read goes into its own variable, so a read of fewer than 4 bytes cannot leave the
        // fallback half overwritten.
        uint32_t read_word;
        if (read(fd, &read_word, sizeof read_word) == ssize_t(sizeof read_word))
            word = read_word;
        close(fd);
    }
    return word;
}

// The text goes through "%s" so that a percent sign in a message is printed and not taken as a
// format. Python cuts the output of one such call at 1000 bytes.
void write_stdout(const char *text) {
    PySys_WriteStdout("%s", text);
}

void write_stderr(const char *text) {
    PySys_WriteStderr("%s", text);
}

} // namespace

// Runs once at import, and the order counts: messages and checks are set up first, then types,
// pygame, names and the seed, and the host's modules last. Each failing step returns null, which
// fails the import; the Owned then gives the module back.
PyMODINIT_FUNC PyInit_quorvel() {
    Owned module = Owned::steal(PyModule_Create(&quorvel_module));
    if (!module)
        return nullptr;
    // The first function takes ordinary output and the second errors. They are in place before the
    // steps below, so that a message from one of them has somewhere to go.
    message_sink() = {write_stdout, write_stderr};
    // Sets the starting value of checked mode from QUORVEL_CHECKS; set_checks can change it later.
    init_checks_from_environment();
    if (PyModule_AddStringConstant(module.get(), "__version__", QUORVEL_VERSION) < 0)
        return nullptr;
    // The three run from left to right and the first failure skips the rest, so pygame is bound
    // only after all types are ready.
    if (!register_types(module.get()) || !bind_pygame() || !export_testhooks_api(module.get()))
        return nullptr;
    // The interned names are made now, so that a slot reading one later cannot fail.
    if (!Owned::steal(guard([] {
            // The call is made for its effect and its result is dropped; the None returned only
            // tells success from the null of a failure.
            names();
            return Owned::none();
        })))
        return nullptr;
    uint32_t word = random_word();
    {
        // The handle type is learnt from a throw-away particle type, made and freed at once.
        Owned probe = Owned::steal(guard([] { return part::new_type_handle(); }));
        // Null here means that the particle type could not be made, and there would be no object
        // to read the type from.
        if (!probe)
            return nullptr;
        // Py_TYPE lends its reference and the probe is freed at the closing brace, so the type
        // needs the reference of its own taken on the next line.
        state().g_cobject_type_pointer = Py_TYPE(probe.get());
        Py_INCREF(state().g_cobject_type_pointer); // held for the process, as the state is
    }
    // Mixing in the process ids keeps apart two processes that both fell back to the same second.
    // With pid 1234 (0x04D2) and parent 100 the ids add 0x006404D2 to the mix. The parent is
    // shifted by 16 bits so that two near numbers do not cancel each other, and the unsigned type
    // makes that shift well defined.
    srand48(long(word ^ uint32_t(getpid()) ^ (uint32_t(getppid()) << 16)));
    // The comma drops the result of take_host_modules and returns 0, so only a failure caught by
    // guard_int gives a negative number.
    if (guard_int([] { return take_host_modules(true), 0; }) < 0)
        return nullptr;
    // Passes the only reference on to the interpreter; without release the Owned would free the
    // module on return.
    return module.release();
}
