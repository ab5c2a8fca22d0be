// Comparison of records by their numbers (records/numbering.h).
#pragma once

#include "module/pyref.h"

// Rich comparison of sprites: int(a) <op> int(b) for any two operands; the error of a failed
// integer conversion stands (comparing a sprite with None raises TypeError).
PyObject *Object_AsInt_richcompare(PyObject *a, PyObject *b, int op);

// Rich comparison of the records numbered by an integer value (backgrounds, tiles, rooms):
// int(a) <op> int(b) when both operands are such records, NotImplemented otherwise.
PyObject *Object_AsInt_compare(PyObject *a, PyObject *b, int op);
