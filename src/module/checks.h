// Checked mode, for development: every colour and alpha argument outside its documented form
// or unit raises, naming the function, the argument, the value and the unit it takes.
//     set_checks(True); fast_draw_rectangle_color(0, 0, 9, 9, c, c, c, c, 255, 0)
//     -> ValueError: ... argument 'alpha' must be an opacity, a number 0.0 to 1.0, not 255: ...
// Off by default, when the argument parser's one test of its hook (args.h) is all it costs.
// Which argument takes which unit is one table (checks.cpp), beside the unit's own text.
#pragma once

#include "module/args.h"

namespace qv {

// The forms and units of the guide's table of colours and alpha.
enum class Unit {
    colour,           // colour value: an int 0 to 0xFFFFFF, red in the low byte
    colour_or_rgb,    // a colour value or an (r, g, b) sequence
    pixel_of_surface, // pixel value of the function's `surface` argument (its first)
    pixel_of_display, // pixel value of the display
    corner,           // four equal corners: a pixel value of the display; else colour values
    byte_alpha,       // an int 0 to 255
    opacity,          // a number 0.0 to 1.0
};

// Turns checked mode on or off (the argument parser's hook installed or removed).
void set_checked(bool on);
inline bool checked() {
    return argument_check() != nullptr;
}

// In checked mode, refuses `o` unless it is of `unit`: TypeError for a value of the wrong
// kind, ValueError for one outside the unit's range; the message names `function` and `what`
// ("argument 'alpha'", "zelapi.py_draw_props.alpha"). Reads no attribute and runs no Python.
void check_unit(PyObject *o, const char *function, const char *what, Unit unit);

// set_checks(on): checked mode on (a true `on`) or off; returns the previous setting.
PyObject *set_checks(PyObject *self, PyObject *args);

// Checked mode as the environment asks at import: QUORVEL_CHECKS set and not "0".
void init_checks_from_environment();

} // namespace qv
