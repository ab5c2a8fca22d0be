// The setters of particle types: part_type_X(handle, values...) parses its arguments, then
// finds the type, then sets the fields; every setter is one instance of set_fields.
#include "particles/particles.h"

#include "module/args.h"
#include "module/surface.h"
#include "module/truncate.h"
#include "particles/handles.h"

#include <tuple>

namespace qv::part {

namespace {

// Left undefined, so a `Set` that doesn't match the specialization below fails to compile.
template <class Setter>
struct SetterValues;
// Takes the value types from the setter's own signature: `set_alpha3` gives a tuple of three
// floats. The tuple follows the setter when its parameters change, but the argument names passed
// to QV_SETTER must be changed by hand.
template <class... Values>
struct SetterValues<void (*)(ParticleType &, Values...)> {
    using Tuple = std::tuple<Values...>;
};

// part_type_X(handle, values...): the values are those that `Set` takes after the type, each
// converted as its C type is (module/args.h) and zero when absent.
template <auto Set>
PyObject *set_fields(const Signature &sig, PyObject *args) {
    return guard([&] {
        PyObject *handle = nullptr;
        typename SetterValues<decltype(Set)>::Tuple values{};
        // Unpacked by reference, so parsing writes straight into the tuple, in the setter's
        // parameter order.
        std::apply([&](auto &...v) { parse_args(args, sig, handle, v...); }, values);
        // No argument is converted between taking this reference and the setter's use of it.
        ParticleType &t = type_of(handle, sig.function);
        std::apply([&](auto... v) { Set(t, v...); }, values);
        return Owned::none();
    });
}

void set_gravity(ParticleType &t, float amount, float direction) {
    t.grav_amount = amount;
    t.grav_dir = direction;
}

// Prepared images need no clearing here: their cache key holds the resulting size, not the scale.
// A scale of 0 makes that size 0, and render() then draws nothing.
void set_scale(ParticleType &t, float xscale, float yscale) {
    t.size_xscale = xscale;
    t.size_yscale = yscale;
}

// Stored without a range check; render() caps the resulting alpha byte at 255.
void set_alpha3(ParticleType &t, float start, float half, float end) {
    t.startalpha = start;
    t.halfalpha = half;
    t.endalpha = end;
}

// The colours as given: ints taken as colour values.
void set_color3(ParticleType &t, int start, int half, int end) {
    // Negative ints wrap modulo 2^32: -1 becomes 0xFFFFFFFF, and given for all three colours it
    // draws as 0xFFFFFF, which is untinted.
    t.startcolor = uint32_t(start);
    t.halfcolor = uint32_t(half);
    t.endcolor = uint32_t(end);
}

void set_blend(ParticleType &t, float mode) {
    // The fraction is dropped before render() tests for nonzero, so 0.9 becomes 0 and blends
    // normally.
    t.blend = trunc_int(mode);
}

void set_sprite(ParticleType &t, PyObject *sprite, float animate, float stretch, float random) {
    // No surface is passed with a sprite: render() picks the frame for each particle by its age.
    set_shape(t, sprite, nullptr);
    // The message comes last because writing to sys.stdout can run Python code; `t` is not touched
    // afterwards.
    if (set_sprite_flags(t, animate, stretch, random))
        PySys_WriteStdout("XXX need to select a random subimage.\n");
}

} // namespace

// The names after `set` must follow the setter's parameters after the type, in order and number.
// The signature is static, so it is built once per function.
#define QV_SETTER(name, set, ...)                                                                  \
    PyObject *part_type_##name(PyObject *, PyObject *args) {                                       \
        static const Signature sig{"part_type_" #name, {"handle", __VA_ARGS__}};                   \
        return set_fields<set>(sig, args);                                                         \
    }

QV_SETTER(size, set_size, "min", "max", "incr", "wiggle")
QV_SETTER(speed, set_speed, "min", "max", "incr", "wiggle")
QV_SETTER(direction, set_direction, "min", "max", "incr", "wiggle")
QV_SETTER(orientation, set_orientation, "min", "max", "incr", "wiggle", "relative")
QV_SETTER(life, set_life, "min", "max")
QV_SETTER(gravity, set_gravity, "amount", "direction")
QV_SETTER(scale, set_scale, "xscale", "yscale")
QV_SETTER(alpha2, set_alpha2, "start", "end")
QV_SETTER(alpha3, set_alpha3, "start", "half", "end")
QV_SETTER(color3, set_color3, "start", "half", "end")
QV_SETTER(blend, set_blend, "mode")
QV_SETTER(sprite, set_sprite, "sprite", "animate", "stretch", "random")

#undef QV_SETTER

// The shape is checked before the handle: a Surface of the host's type is required.
PyObject *part_type_shape(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"part_type_shape", {"handle", "surface"}};
        PyObject *handle = nullptr, *surface = nullptr;
        parse_args(args, sig, handle, surface);
        const Owned surfaces = surface_type();
        // An exact type match: an instance of a subclass is refused here, though drawing would
        // accept one.
        if (!surfaces || !Py_IS_TYPE(surface, reinterpret_cast<PyTypeObject *>(surfaces.get()))) {
            PySys_WriteStderr("part_type_shape: A pygame Surface is required.\n");
            raise(PyExc_TypeError, "part_type_shape() argument 'surface' must be %s, not %.200s",
                  surfaces ? reinterpret_cast<PyTypeObject *>(surfaces.get())->tp_name
                           : "pygame.Surface (RegisterInstancesDict() first)",
                  type_name(surface));
        }
        ParticleType &t = type_of(handle, sig.function);
        // The surface is resolved before set_shape is entered, so a Surface whose SDL surface is
        // gone raises an error and leaves the type's shape as it was.
        set_shape(t, surface, surface_of(surface, "part_type_shape() argument 'surface'"));
        return Owned::none();
    });
}

} // namespace qv::part
