// Record numbering.
//
// A sprite, background or room is numbered by its position in the host's list of its kind:
//     int(record) == next(i for i, x in enumerate(getattr(zel6.game, list_name)) if x is record)
// read afresh at every call, so a number follows the list's current order.
#pragma once

#include "module/pyref.h"

// Position of `record` in zel6.game.<list_name> as int, float and text. The int and float
// forms raise LookupError when the record is absent, TypeError when the attribute is not a
// list; the text form gives "-1" in both cases. Missing attributes raise AttributeError.
PyObject *Game_Sequence_Index(PyObject *record, const char *list_name);
PyObject *Game_Sequence_Index_F(PyObject *record, const char *list_name);
PyObject *Game_Sequence_Index_S(PyObject *record, const char *list_name);

namespace qv {

// Position of `record` in zel6.game.<list_name>; LookupError when absent.
Py_ssize_t game_sequence_position(PyObject *record, const char *list_name);

} // namespace qv
