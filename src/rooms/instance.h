// ZelInstance: a base type for the runtime's instances whose drawing attributes (py_Draw and
// the nine values of default drawing) are fields of the object, beside a compact draw record
// that the frame reads instead of the instance's dictionary. It has no dictionary of its own:
// a Python subclass gets the interpreter's managed one, whose attribute reads it specialises.
//
//   fields[f]  the attribute's value, as Python reads and writes it (null: unset)
//   seen[f]    the value the record was made from, held, so that no other object can take
//              its address: fields[f] == seen[f] means the record's entry is current
//   simple     bit f: seen[f] converts without running Python code and without an error, and
//              the record holds what draw_sprite_ext's conversion gives for it
#pragma once

#include "module/pyref.h"
#include "transforms/spritedraw.h"

#include <cstdint>

namespace qv {

// The fields, in draw_sprite_ext's order after the handler.
enum DrawField : int {
    kPyDraw,
    kSpriteIndex,
    kImageIndex,
    kX,
    kY,
    kImageXscale,
    kImageYscale,
    kImageAngle,
    kImageBlend,
    kImageAlpha,
    kDrawFields
};

// What a frame reads of an instance comes first and in one piece: its type, the fields, what
// the record was made from and the record (four cache lines).
struct ZelInstance {
    PyObject_HEAD;
    PyObject *fields[kDrawFields];
    PyObject *seen[kDrawFields];
    SpriteValues record;
    uint32_t simple;
    PyObject *weakrefs;
};

// The instance as a ZelInstance whose drawing attributes are its fields, as getattr reads
// them: its type derives from ZelInstance, looks attributes up generically, and no class
// overrides one of the ten names. Else null.
ZelInstance *record_instance(PyObject *o);

// True when every entry of the record was made from its field's present value.
inline bool record_current(const ZelInstance *inst) {
    for (int f = kSpriteIndex; f < kDrawFields; ++f)
        if (inst->fields[f] != inst->seen[f])
            return false;
    return true;
}

// True when the record alone draws the instance: every default-drawing value is simple.
inline bool record_simple(const ZelInstance *inst) {
    constexpr uint32_t all = ((1u << kDrawFields) - 1) & ~(1u << kPyDraw);
    return (inst->simple & all) == all;
}

// Brings the record up to date with the fields; true when every default-drawing value is
// set and simple, so that the record alone draws the instance. Releasing a value that
// changed can run Python code (a finaliser); it runs once the record is consistent, which it
// stays: the record then draws the values from before the finaliser's changes.
bool refresh_record(ZelInstance *inst);

} // namespace qv

extern PyTypeObject ZelInstance_Type;

int add_ZelInstance(PyObject *module);
