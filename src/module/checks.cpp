/*
 * Checks the colour and alpha arguments of a call against a table of functions, argument names and
 * units, and raises a message that states the expected form and a way to get it. The argument
 * parser calls check_arguments through g_argument_check before converting anything; that pointer
 * is also the on/off state, so no separate flag exists. For each table row of the called function,
 * check_arguments settles the unit and pixel format, and check_value passes the value to the
 * integer or the opacity test. Code outside the parser reaches the same tests through check_unit.
 */
#include "module/checks.h"

#include "module/state.h"
#include "module/surface.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace qv {

namespace {

// What each unit takes, and how to get one from what is commonly given instead.
struct UnitText {
    // Both texts are fitted into the sentence built by refuse: `expected` follows "must be" and
    // `remedy` follows the final colon.
    const char *expected;
    const char *remedy;
};

// In the order of Unit. A corner's text is a colour value's: it is checked as one, or as a
// pixel value of the display.
constexpr UnitText kUnitTexts[] = {
    {"a colour value, an int 0 to 0xFFFFFF with red in the low byte",
     "r | g << 8 | b << 16 gives one"},
    {"a colour value, an int 0 to 0xFFFFFF with red in the low byte, or (r, g, b)",
     "r | g << 8 | b << 16 gives one"},
    {"a pixel value of the surface", "surface.map_rgb((r, g, b)) gives one"},
    {"a pixel value of the display", "display.map_rgb((r, g, b)) gives one"},
    {"a colour value, an int 0 to 0xFFFFFF with red in the low byte",
     "r | g << 8 | b << 16 gives one"},
    {"a byte alpha, an int 0 to 255", "int(255 * opacity) turns an opacity 0.0 to 1.0 into one"},
    {"an opacity, a number 0.0 to 1.0", "alpha / 255 turns a byte alpha 0 to 255 into one"},
};
// text_of indexes the table by the enumerator's value, so each unit needs its row. This catches a
// missing or surplus row as long as opacity stays the last enumerator; it can't catch two rows in
// the wrong order.
static_assert(std::size(kUnitTexts) == size_t(Unit::opacity) + 1);

UnitText text_of(Unit unit) {
    return kUnitTexts[size_t(unit)];
}

// Every colour and alpha argument of the module's functions, by function and name: the
// guide's table of colour forms and alpha units.
struct Checked {
    // Both names are compared as text with the function's Signature. A row whose argument name is
    // not in that signature is passed over silently, so renaming a parameter means renaming it
    // here.
    const char *function;
    const char *argument;
    Unit unit;
};

constexpr Checked kChecked[] = {
    {"fill_translucent", "color", Unit::pixel_of_surface},
    {"fill_translucent", "alpha", Unit::byte_alpha},
    {"fast_draw_gradient_v", "col_t", Unit::colour},
    {"fast_draw_gradient_v", "col_b", Unit::colour},
    {"fast_draw_gradient_v", "alpha", Unit::byte_alpha},
    {"fast_draw_gradients_vc", "col_t1", Unit::colour},
    {"fast_draw_gradients_vc", "col_b1", Unit::colour},
    {"fast_draw_gradients_vc", "alpha1", Unit::opacity},
    {"fast_draw_gradients_vc", "col_2", Unit::pixel_of_surface},
    {"fast_draw_gradients_vc", "alpha2", Unit::opacity},
    {"fast_draw_gradients_vv", "col_t1", Unit::colour},
    {"fast_draw_gradients_vv", "col_b1", Unit::colour},
    {"fast_draw_gradients_vv", "alpha1", Unit::opacity},
    {"fast_draw_gradients_vv", "col_t2", Unit::colour},
    {"fast_draw_gradients_vv", "col_b2", Unit::colour},
    {"fast_draw_gradients_vv", "alpha2", Unit::opacity},
    {"fast_draw_gradients_vcv", "col_t1", Unit::colour},
    {"fast_draw_gradients_vcv", "col_b1", Unit::colour},
    {"fast_draw_gradients_vcv", "alpha1", Unit::opacity},
    {"fast_draw_gradients_vcv", "col_2", Unit::pixel_of_surface},
    {"fast_draw_gradients_vcv", "alpha2", Unit::opacity},
    {"fast_draw_gradients_vcv", "col_t3", Unit::colour},
    {"fast_draw_gradients_vcv", "col_b3", Unit::colour},
    {"fast_draw_gradients_vcv", "alpha3", Unit::opacity},
    {"fast_draw_gradients_vcvvc", "col_t1", Unit::colour},
    {"fast_draw_gradients_vcvvc", "col_b1", Unit::colour},
    {"fast_draw_gradients_vcvvc", "alpha1", Unit::opacity},
    {"fast_draw_gradients_vcvvc", "col_2", Unit::pixel_of_surface},
    {"fast_draw_gradients_vcvvc", "alpha2", Unit::opacity},
    {"fast_draw_gradients_vcvvc", "col_t3", Unit::colour},
    {"fast_draw_gradients_vcvvc", "col_b3", Unit::colour},
    {"fast_draw_gradients_vcvvc", "alpha3", Unit::opacity},
    {"fast_draw_gradients_vcvvc", "col_t4", Unit::colour},
    {"fast_draw_gradients_vcvvc", "col_b4", Unit::colour},
    {"fast_draw_gradients_vcvvc", "alpha4", Unit::opacity},
    {"fast_draw_gradients_vcvvc", "col_5", Unit::pixel_of_surface},
    {"fast_draw_gradients_vcvvc", "alpha5", Unit::opacity},
    {"fast_draw_rectangle_color", "col_tl", Unit::corner},
    {"fast_draw_rectangle_color", "col_tr", Unit::corner},
    {"fast_draw_rectangle_color", "col_br", Unit::corner},
    {"fast_draw_rectangle_color", "col_bl", Unit::corner},
    {"fast_draw_rectangle_color", "alpha", Unit::opacity},
    {"sprite_scalecache_add", "colori", Unit::pixel_of_display},
    {"sprite_scalecache_add", "alpha", Unit::byte_alpha},
    {"draw_sprite_ext", "colour", Unit::colour_or_rgb},
    {"draw_sprite_ext", "alpha", Unit::opacity},
    {"part_type_color3", "start", Unit::colour},
    {"part_type_color3", "half", Unit::colour},
    {"part_type_color3", "end", Unit::colour},
    {"part_type_alpha2", "start", Unit::opacity},
    {"part_type_alpha2", "end", Unit::opacity},
    {"part_type_alpha3", "start", Unit::opacity},
    {"part_type_alpha3", "half", Unit::opacity},
    {"part_type_alpha3", "end", Unit::opacity},
    {"CParticle_new_size_color", "color", Unit::colour},
};

// TypeError for a value of another kind (named with its type), ValueError for one of the
// right kind outside the unit.
[[noreturn]] void refuse(PyObject *type, PyObject *value, const char *function, const char *what,
                         Unit unit) {
    // The error type also picks the wording. A str '9' given as a byte alpha reads "must be a byte
    // alpha, an int 0 to 255, not str '9': ...", while the int 300 reads "not 300: ..." without
    // its type.
    const UnitText t = text_of(unit);
    if (type == PyExc_TypeError)
        raise(type, "%s() %s must be %s, not %.200s %R: %s", function, what, t.expected,
              type_name(value), value, t.remedy);
    raise(type, "%s() %s must be %s, not %R: %s", function, what, t.expected, value, t.remedy);
}

// The int `v` as a 64-bit value; false for one beyond that range.
bool int_value_of(PyObject *v, long long &out) {
    // On overflow `out` is -1 with no exception set, so callers must look at the returned flag
    // before they trust the value.
    int overflow = 0;
    out = PyLong_AsLongLongAndOverflow(v, &overflow);
    if (out == -1 && PyErr_Occurred())
        throw_error();
    return overflow == 0;
}

// True when the int `value` is a pixel of `f`: 32 bits (signed or not), none outside its
// channels.
bool is_pixel_of(long long value, const SDL_PixelFormat *f) {
    // Bits outside the four masks make a value invalid. With 8-bit red, green and blue in the low
    // 24 bits and no alpha mask, 0xFF8040 passes and 0x1000000 does not. Negative values are read
    // as their 32-bit pattern, so -1 is 0xFFFFFFFF and passes only when the masks cover all 32
    // bits.
    const uint32_t channels = f->Rmask | f->Gmask | f->Bmask | f->Amask;
    return value >= INT32_MIN && value <= UINT32_MAX && (uint32_t(value) & ~channels) == 0;
}

void check_int_unit(PyObject *v, const char *function, const char *what, Unit unit,
                    const SDL_PixelFormat *pixels) {
    if (!PyLong_Check(v))
        refuse(PyExc_TypeError, v, function, what, unit);
    long long value = 0;
    const bool fits = int_value_of(v, value);
    bool ok = false;
    // The default branch serves the units whose integers are colour values. Opacity doesn't come
    // here, as check_value sends it to check_opacity.
    switch (unit) {
    case Unit::byte_alpha:
        ok = value >= 0 && value <= 255;
        break;
    case Unit::pixel_of_surface:
    case Unit::pixel_of_display:
        // Without a format from the caller, the pixel is judged by the display's, so this path
        // needs the screen.
        ok = is_pixel_of(value, pixels != nullptr ? pixels : screen(function)->format);
        break;
    default:
        ok = value >= 0 && value <= 0xFFFFFF;
        break;
    }
    // `fits` is tested as well because an int past 64 bits leaves `value` at -1, which a format
    // using all 32 bits would accept as a pixel.
    if (!fits || !ok)
        refuse(PyExc_ValueError, v, function, what, unit);
}

void check_opacity(PyObject *v, const char *function, const char *what) {
    if (!PyLong_Check(v) && !PyFloat_Check(v))
        refuse(PyExc_TypeError, v, function, what, Unit::opacity);
    // The range test is written so that NaN fails it and is refused like 255 or -0.5. A genuine
    // -1.0 sets no exception and is refused the same way.
    const double d = PyFloat_Check(v) ? PyFloat_AS_DOUBLE(v) : PyLong_AsDouble(v);
    if (d == -1.0 && PyErr_Occurred())
        PyErr_Clear(); // an int past the double range: out of range all the same
    else if (d >= 0.0 && d <= 1.0)
        return;
    refuse(PyExc_ValueError, v, function, what, Unit::opacity);
}

void check_value(PyObject *o, const char *function, const char *what, Unit unit,
                 const SDL_PixelFormat *pixels) {
    PyObject *v = script_value_of(o);
    // A str is a sequence too; keeping it out of the (r, g, b) case sends it to the integer check,
    // which raises TypeError.
    if (unit == Unit::opacity)
        check_opacity(v, function, what);
    else if (unit == Unit::colour_or_rgb && PySequence_Check(v) && !PyUnicode_Check(v))
        return; // (r, g, b): the function checks its channels
    else
        check_int_unit(v, function, what, unit, pixels);
}

// The index of argument `name` of `sig`, or -1.
Py_ssize_t index_of(const Signature &sig, const char *name) {
    for (size_t i = 0; i < sig.names.size(); ++i)
        if (std::strcmp(sig.name(i), name) == 0)
            return Py_ssize_t(i);
    return -1;
}

// The format whose pixel values a `pixel_of_surface` argument takes: the first argument's
// when it is a Surface (else the function refuses it itself).
const SDL_PixelFormat *surface_format(PyObject *const *args, Py_ssize_t given,
                                      const Signature &sig) {
    // The null result makes check_arguments skip the argument, leaving the refusal to the function
    // itself.
    if (given < 1 || !is_surface(args[0]))
        return nullptr;
    return surface_of(args[0], sig.function)->format;
}

// True when the corner arguments of `sig` are all given and hold one int: a pixel value then.
bool equal_corners(PyObject *const *args, Py_ssize_t given, const Signature &sig) {
    // Walks the corner rows of this function and compares each value with the one before it;
    // equality carries along the chain, so one comparison per corner is enough. A missing or
    // non-int corner gives false, and so does a function with no corner rows.
    PyObject *first = nullptr;
    for (const Checked &c : kChecked) {
        if (c.unit != Unit::corner || std::strcmp(c.function, sig.function) != 0)
            continue;
        const Py_ssize_t i = index_of(sig, c.argument);
        if (i < 0 || i >= given)
            return false;
        PyObject *v = script_value_of(args[i]);
        if (!PyLong_Check(v))
            return false;
        if (first != nullptr && PyObject_RichCompareBool(first, v, Py_EQ) != 1)
            return false;
        first = v;
    }
    return first != nullptr;
}

void check_arguments(PyObject *const *args, Py_ssize_t given, const Signature &sig) {
    // Found at the first row that needs it and reused by later rows of the same call.
    const SDL_PixelFormat *pixels = nullptr;
    int corners = -1; // not looked at yet
    for (const Checked &c : kChecked) {
        if (std::strcmp(c.function, sig.function) != 0)
            continue;
        const Py_ssize_t i = index_of(sig, c.argument);
        // An optional argument left out has no value to check.
        if (i < 0 || i >= given)
            continue;
        Unit unit = c.unit;
        if (unit == Unit::pixel_of_surface && pixels == nullptr) {
            pixels = surface_format(args, given, sig);
            // Going on with a null format would make check_int_unit judge the value by the
            // display's format, and so blame the wrong argument.
            if (pixels == nullptr)
                continue;
        }
        if (unit == Unit::corner) {
            // The answer covers all four corners, so it is worked out once per call. Four corners
            // of 0x1000000 are tested as display pixels; if one differs, each is tested as a
            // colour value and 0x1000000 is refused for exceeding 0xFFFFFF.
            if (corners < 0)
                corners = equal_corners(args, given, sig);
            unit = corners ? Unit::pixel_of_display : Unit::colour;
        }
        // PyOS_snprintf cuts a text that is too long instead of overrunning the buffer; the names
        // in the table fit easily.
        char what[64];
        PyOS_snprintf(what, sizeof what, "argument '%s'", c.argument);
        // The surface's format goes only with a surface pixel. A corner that became a display
        // pixel gets null, which selects the display's format.
        check_value(args[i], sig.function, what, unit,
                    unit == Unit::pixel_of_surface ? pixels : nullptr);
    }
}

} // namespace

void set_checked(bool on) {
    g_argument_check = on ? check_arguments : nullptr;
}

// Does nothing while checked mode is off. No surface is known here, so a pixel unit is judged by
// the display's format.
void check_unit(PyObject *o, const char *function, const char *what, Unit unit) {
    if (checked())
        check_value(o, function, what, unit, nullptr);
}

PyObject *set_checks(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"set_checks", {"on"}};
        PyObject *on = nullptr;
        parse_args(args, sig, on);
        // Read before the switch, since checked() looks at the very pointer that set_checked
        // replaces.
        const bool was = checked();
        set_checked(check(PyObject_IsTrue(on)) != 0);
        return Owned::check(PyBool_FromLong(was));
    });
}

void init_checks_from_environment() {
    const char *value = std::getenv("QUORVEL_CHECKS");
    // Unset, empty and exactly "0" mean off; other text means on, even "false" or "00". The null
    // test must come first because the later ones read the string.
    set_checked(value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0);
}

} // namespace qv
