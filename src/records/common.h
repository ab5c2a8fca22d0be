// Record numbering and comparison, and the readers shared by the record unpicklers.
//
// A sprite, background or room is numbered by its position in the host's list of its kind:
//     int(record) == next(i for i, x in enumerate(getattr(zel6.game, list_name)) if x is record)
// read afresh at every call, so a number follows the list's current order.
#pragma once

#include "module/host.h"
#include "module/pyref.h"

#include <structmember.h>

// Position of `record` in zel6.game.<list_name> as int, float and text. The int and float
// forms raise LookupError when the record is absent, TypeError when the attribute is not a
// list; the text form gives "-1" in both cases. Missing attributes raise AttributeError.
PyObject *Game_Sequence_Index(PyObject *record, const char *list_name);
PyObject *Game_Sequence_Index_F(PyObject *record, const char *list_name);
PyObject *Game_Sequence_Index_S(PyObject *record, const char *list_name);

// Rich comparison of sprites: int(a) <op> int(b) for any two operands; the error of a failed
// integer conversion stands (comparing a sprite with None raises TypeError).
PyObject *Object_AsInt_richcompare(PyObject *a, PyObject *b, int op);

// Rich comparison of the records numbered by an integer value (backgrounds, tiles, rooms):
// int(a) <op> int(b) when both operands are such records, NotImplemented otherwise.
PyObject *Object_AsInt_compare(PyObject *a, PyObject *b, int op);

namespace qv {

// One entry of a record's attribute table (`type` is T_INT, T_OBJECT, ...); the tables' macros
// spell the field once through it.
constexpr PyMemberDef member(const char *name, int type, Py_ssize_t offset,
                             const char *doc = nullptr) {
    return PyMemberDef{name, type, offset, 0, doc};
}

// Position of `record` in zel6.game.<list_name>; LookupError when absent.
Py_ssize_t game_sequence_position(PyObject *record, const char *list_name);

// The AttributeError that reading an empty object field of a record raises.
[[noreturn]] void raise_empty_field(PyObject *record, const char *field);

// The items of a pickled state of `kind` records as a new tuple, read from the item array
// (iterating a list or tuple subtype would run its __iter__), so they stay put while they are
// converted (a conversion may run Python code). TypeError unless a list or tuple.
Owned state_items(PyObject *state, const char *kind);

// state_items() of a state that must have exactly `size` items (ValueError otherwise),
// checked before any field changes.
Owned checked_state(PyObject *state, Py_ssize_t size, const char *kind);

// Item `i` of a checked state (borrowed), required to be a number: TypeError naming the item.
PyObject *state_number(PyObject *state, Py_ssize_t i, const char *kind);

// Item `i` of a checked state as a C int: int(item), floats truncated, OverflowError beyond
// the 32-bit range.
int seqi(PyObject *state, Py_ssize_t i, const char *kind);

// Runs a host image loader for a record being unpickled. When the loader raises, writes
// "An exception occurred!" to standard error and lets the host's exception stand.
void call_loader(HostFn loader, PyObject *args);

// Enters an unpickled record into zelapi's namespace under its name, so scripts can refer
// to it by name. Only text names are entered: a module namespace with other keys breaks
// dir() and attribute lookup on Python 3. A failed store writes "Retnull" to standard output.
void publish_record(PyObject *name, PyObject *record);

} // namespace qv
