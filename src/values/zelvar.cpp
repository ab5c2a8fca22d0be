// ZelVar, the scripting layer's variable.
//
// Invariants (v a variable, cells = arraylen * array2Dlen):
//     cell (i, j) == members[j * arraylen + i]         0 <= i < arraylen, 0 <= j < array2Dlen
//     arraylen, array2Dlen, cells <= INT32_MAX         cells * sizeof(PyObject *) <= UINT32_MAX
//     members == NULL  <=>  cells == 0                 only after the collector's clear
//     no cell holds a ZelVar                           written values are unwrapped first
//
// Subscripts reach the cells; every other operation acts on the first cell's value:
//     v[k], v[i, j]       cell (k, 0), cell (i, j); an empty cell inside the extents keeps a 0
//     v + w, str(v), ...  the same operation on unwrap(v) and unwrap(w)
//     v += w              v[0] = unwrap(v) + unwrap(w); the name keeps the variable
#include "values/zelvar.h"

#include "module/args.h"
#include "module/types.h"
#include "module/pickled_state.h"

#include <algorithm>
#include <vector>

using namespace qv;

PyObject *qv::zelvar_zero = nullptr;

namespace {

constexpr int32_t kZelVarMagic = int32_t(0xC0FFEE55);
constexpr long kMaxExtent = INT32_MAX;
constexpr long kMaxCells = std::min<long>(INT32_MAX, UINT32_MAX / sizeof(PyObject *));

ZelVar_Object *as_zelvar(PyObject *o) {
    return reinterpret_cast<ZelVar_Object *>(o);
}

bool is_zelvar(PyObject *o) {
    return Py_TYPE(o) == &ZelVar_Type;
}

Py_ssize_t cell_count(const ZelVar_Object *v) {
    return Py_ssize_t(v->arraylen) * v->array2Dlen;
}

// -- cell storage ------------------------------------------------------------------------------

struct CellBlock {
    PyObject **cells;
    Py_ssize_t count;
};

// Takes the cell block out of v, leaving v cleared (no block, extents 0).
CellBlock detach_cells(ZelVar_Object *v) {
    CellBlock block{v->members, cell_count(v)};
    v->members = nullptr;
    v->arraylen = 0;
    v->array2Dlen = 0;
    return block;
}

// Releases a detached block's values from the last position to the first, then frees it.
// The block is detached first because a released value's finaliser may reach the variable.
void release_cells(CellBlock block) {
    for (Py_ssize_t p = block.count; p-- > 0;)
        Py_XDECREF(block.cells[p]);
    PyMem_Free(block.cells);
}

// Grows v so that cell (i, j) exists: extents become max(arraylen, i + 1) x max(array2Dlen,
// j + 1) at once, in a block of exactly that many cells; every value keeps its coordinates
// and the new cells are empty. MemoryError past the 32-bit bounds or when allocation
// fails, with v unchanged.
void grow_to_hold(ZelVar_Object *v, long i, long j) {
    QV_REQUIRE(i < kMaxExtent && j < kMaxExtent, PyExc_MemoryError,
               "ZelVar cannot grow to hold cell (%ld, %ld): an extent would pass %ld", i, j,
               kMaxExtent);
    const Py_ssize_t a = v->arraylen, b = v->array2Dlen;
    const Py_ssize_t a2 = std::max<Py_ssize_t>(a, i + 1), b2 = std::max<Py_ssize_t>(b, j + 1);
    const Py_ssize_t cells = a2 * b2;
    QV_REQUIRE(cells <= kMaxCells, PyExc_MemoryError,
               "ZelVar cannot grow to %zd x %zd cells: more than %ld cells", a2, b2, kMaxCells);
    const size_t bytes = size_t(cells) * sizeof(PyObject *);
    PyObject **block;
    if (a == a2 || b <= 1) {
        // The old cells are a prefix of the new layout (rows appended, or one row widened).
        block = static_cast<PyObject **>(PyMem_Realloc(v->members, bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        std::fill(block + a * b, block + cells, nullptr);
    } else {
        block = static_cast<PyObject **>(PyMem_Malloc(bytes));
        if (block == nullptr)
            throw std::bad_alloc();
        for (Py_ssize_t r = 0; r < b; ++r) {
            PyObject **row = std::copy_n(v->members + r * a, a, block + r * a2);
            std::fill(row, block + (r + 1) * a2, nullptr);
        }
        std::fill(block + b * a2, block + cells, nullptr);
        PyMem_Free(v->members);
    }
    v->members = block;
    v->arraylen = int32_t(a2);
    v->array2Dlen = int32_t(b2);
}

// Cell (i, j) takes a reference to `value` (null empties it), growing v to hold it. The old
// value is released last, when v is consistent again.
void store_cell(ZelVar_Object *v, long i, long j, PyObject *value) {
    if (i >= v->arraylen || j >= v->array2Dlen)
        grow_to_hold(v, i, j);
    PyObject *&cell = v->members[j * Py_ssize_t(v->arraylen) + i];
    PyObject *old = cell;
    Py_XINCREF(value);
    cell = value;
    Py_XDECREF(old);
}

// The value at position `pos` inside the extents (new reference); an empty cell keeps a 0.
PyObject *load_cell(ZelVar_Object *v, Py_ssize_t pos) {
    PyObject *&cell = v->members[pos];
    if (cell == nullptr)
        cell = Py_NewRef(zelvar_zero);
    return Py_NewRef(cell);
}

// Returns v to one empty cell, as a new variable has. A block of one cell is kept (a new
// variable's, most often); any other is replaced. The old values are released last, when v
// is consistent again, since their finalisers may write to it.
void reset_to_one_cell(ZelVar_Object *v) {
    if (cell_count(v) == 1) {
        PyObject *old = v->members[0];
        v->members[0] = nullptr;
        Py_XDECREF(old);
        return;
    }
    auto *block = static_cast<PyObject **>(PyMem_Malloc(sizeof(PyObject *)));
    if (block == nullptr)
        throw std::bad_alloc();
    CellBlock old = detach_cells(v);
    block[0] = nullptr;
    v->members = block;
    v->arraylen = 1;
    v->array2Dlen = 1;
    release_cells(old);
}

// The raw first cell (null when empty), as a written ZelVar value hands it on.
PyObject *first_cell(PyObject *var) {
    ZelVar_Object *v = as_zelvar(var);
    return v->members != nullptr ? v->members[0] : nullptr;
}

// The first cell's value as a new reference, so that the value outlives any Python code the
// operation runs (which may rewrite the cell).
Owned first_value(PyObject *o) {
    return Owned::ref(unwrap_zelvar(o));
}

// -- keys --------------------------------------------------------------------------------------

enum class KeyKind { one, two, none };

struct CellKey {
    KeyKind kind;
    long i = 0, j = 0;
};

// The value of an exact int of one digit or none, nearly every index, read inline; false for
// any other object.
bool small_int_value(PyObject *o, long &value) {
    if (!PyLong_CheckExact(o))
        return false;
    auto *as_long = reinterpret_cast<PyLongObject *>(o);
#if PY_VERSION_HEX >= 0x030C0000
    if (!PyUnstable_Long_IsCompact(as_long))
        return false;
    value = long(PyUnstable_Long_CompactValue(as_long));
#else
    if (Py_ABS(Py_SIZE(o)) > 1)
        return false;
    value = long(Py_SIZE(o)) * long(as_long->ob_digit[0]); // the digit with its sign
#endif
    return true;
}

// An index as int() gives it (floats truncate, a ZelVar through its first cell).
long index_value(PyObject *o) {
    long value;
    if (small_int_value(o, value))
        return value;
    if (!PyLong_CheckExact(o))
        return long(int_value(o));
    value = PyLong_AsLong(o);
    if (value == -1 && PyErr_Occurred())
        throw_error();
    return value;
}

bool is_number(PyObject *o) {
    return PyLong_CheckExact(o) || PyNumber_Check(o);
}

CellKey pair_key(PyObject *first, PyObject *second) {
    if (!is_number(first) || !is_number(second))
        return {KeyKind::none};
    long i = index_value(first);
    long j = index_value(second);
    return {KeyKind::two, i, j};
}

// Item n of a sequence key; null when the sequence is shorter.
Owned sequence_item(PyObject *key, Py_ssize_t n) {
    Owned item = Owned::steal(PySequence_GetItem(key, n));
    if (!item) {
        if (!PyErr_ExceptionMatches(PyExc_IndexError))
            throw_error();
        PyErr_Clear();
    }
    return item;
}

// A number is one index k, for cell (k, 0); failing that, a sequence gives cell (i, j) from
// its items 0 and 1, later items ignored. Anything else, a sequence of fewer than two items
// or one whose two items are not both numbers addresses no cell (kind none). An index that
// is a number but does not convert raises its conversion error.
CellKey classify(PyObject *key) {
    if (PyTuple_CheckExact(key)) { // no number, so tested first
        if (PyTuple_GET_SIZE(key) < 2)
            return {KeyKind::none};
        return pair_key(PyTuple_GET_ITEM(key, 0), PyTuple_GET_ITEM(key, 1));
    }
    if (is_number(key))
        return {KeyKind::one, index_value(key), 0};
    if (!PySequence_Check(key))
        return {KeyKind::none};
    Owned first = sequence_item(key, 0);
    Owned second = first ? sequence_item(key, 1) : Owned();
    if (!second)
        return {KeyKind::none};
    return pair_key(first.get(), second.get());
}

// The cell a write or deletion addresses: TypeError when the key addresses none, IndexError
// for a negative index.
CellKey write_key(PyObject *key) {
    CellKey k = classify(key);
    QV_REQUIRE(k.kind != KeyKind::none, PyExc_TypeError,
               "ZelVar index must be a number or a pair of numbers, not %.200R", key);
    QV_REQUIRE(k.i >= 0 && k.j >= 0, PyExc_IndexError, "ZelVar index %.200R is negative", key);
    return k;
}

// -- construction and collection -----------------------------------------------------------------

PyObject *ZelVar_new(PyTypeObject *type, PyObject *, PyObject *) {
    return guard([&] {
        Owned self = Owned::check(type->tp_alloc(type, 0));
        ZelVar_Object *v = as_zelvar(self.get());
        v->magic = kZelVarMagic;
        grow_to_hold(v, 0, 0);
        return self;
    });
}

// ZelVar(value): 1 x 1 holding value, or the first cell of a ZelVar value. Keywords are
// accepted and ignored. The old cells go first, so a failed parse leaves one empty cell. The
// value is taken before they go: ZelVar.__init__(v, v) keeps v's own first value.
int ZelVar_init(PyObject *self, PyObject *args, PyObject *) {
    return guard_int([&] {
        Owned initial;
        if (PyTuple_GET_SIZE(args) == 1) {
            PyObject *value = PyTuple_GET_ITEM(args, 0);
            initial = Owned::ref(is_zelvar(value) ? first_cell(value) : value);
        }
        ZelVar_Object *v = as_zelvar(self);
        reset_to_one_cell(v);
        static const Signature sig{"ZelVar", {"value"}};
        check_arg_count(sig, PyTuple_GET_SIZE(args));
        store_cell(v, 0, 0, initial.get());
        return 0;
    });
}

// ZelVar(value) as the interpreter calls the type, without the argument tuple: what
// ZelVar_new and ZelVar_init give, for the one-argument call that scripts make. Any other
// number of arguments takes the generic path, for the parser's error. Keywords are ignored.
PyObject *ZelVar_vectorcall(PyObject *type, PyObject *const *args, size_t nargsf, PyObject *) {
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    if (nargs != 1) {
        return guard([&] {
            Owned tuple = Owned::check(PyTuple_New(nargs));
            for (Py_ssize_t n = 0; n < nargs; ++n)
                PyTuple_SET_ITEM(tuple.get(), n, Py_NewRef(args[n]));
            return Owned::check(PyType_Type.tp_call(type, tuple.get(), nullptr));
        });
    }
    PyObject *self = ZelVar_new(reinterpret_cast<PyTypeObject *>(type), nullptr, nullptr);
    if (self != nullptr)
        as_zelvar(self)->members[0] =
            Py_XNewRef(is_zelvar(args[0]) ? first_cell(args[0]) : args[0]);
    return self;
}

int ZelVar_traverse(PyObject *self, visitproc visit, void *arg) {
    ZelVar_Object *v = as_zelvar(self);
    for (Py_ssize_t p = cell_count(v); p-- > 0;)
        Py_VISIT(v->members[p]);
    return 0;
}

int ZelVar_clear(PyObject *self) {
    release_cells(detach_cells(as_zelvar(self)));
    return 0;
}

void ZelVar_dealloc(PyObject *self) {
    PyObject_GC_UnTrack(self);
    Py_TRASHCAN_BEGIN(self, ZelVar_dealloc) release_cells(detach_cells(as_zelvar(self)));
    Py_TYPE(self)->tp_free(self);
    Py_TRASHCAN_END
}

// -- mapping protocol ----------------------------------------------------------------------------

// The length of a sequence in the first cell, else the number of cells, empty ones included.
Py_ssize_t ZelVar_mp_len(PyObject *self) {
    Owned first = first_value(self);
    if (PySequence_Check(first.get()))
        return PyObject_Size(first.get());
    return cell_count(as_zelvar(self));
}

// v[k] and v[i, j]. Beyond the extents, at a negative index of a pair and for a key that
// addresses no cell the read gives 0 and stores nothing; a negative single index is an error.
// Kept out of line, so that the small-int read below needs no registers saved.
[[gnu::noinline]] PyObject *subscript(PyObject *self, PyObject *key) {
    return guard([&]() -> PyObject * {
        CellKey k = classify(key);
        ZelVar_Object *v = as_zelvar(self);
        switch (k.kind) {
        case KeyKind::one:
            QV_REQUIRE(k.i >= 0, PyExc_IndexError, "ZelVar index %.200R is negative", key);
            if (k.i >= v->arraylen)
                break;
            return load_cell(v, k.i);
        case KeyKind::two:
            if (k.i < 0 || k.i >= v->arraylen || k.j < 0 || k.j >= v->array2Dlen)
                break;
            return load_cell(v, k.j * Py_ssize_t(v->arraylen) + k.i);
        case KeyKind::none:
            break;
        }
        return Py_NewRef(zelvar_zero);
    });
}

// v[k] of a small int inside the extents, the read scripts make most, without the general
// path's setup.
PyObject *ZelVar_mp_subscript(PyObject *self, PyObject *key) {
    ZelVar_Object *v = as_zelvar(self);
    long i;
    if (small_int_value(key, i) && i >= 0 && i < v->arraylen)
        return load_cell(v, i);
    return subscript(self, key);
}

// del v[k]: announced on standard output, then the cell is emptied and reads as 0 again.
// A cell beyond the extents is empty already; the variable does not grow for it.
void delete_cell(ZelVar_Object *v, PyObject *key) {
    PySys_WriteStdout("Assigning a blank val\n");
    CellKey k = write_key(key);
    if (k.i < v->arraylen && k.j < v->array2Dlen)
        store_cell(v, k.i, k.j, nullptr);
}

// v[k] = x and v[i, j] = x, growing the variable to hold the cell; a ZelVar x stores its
// first cell (an empty one empties the cell).
int ZelVar_mp_ass_subscript(PyObject *self, PyObject *key, PyObject *value) {
    return guard_int([&] {
        ZelVar_Object *v = as_zelvar(self);
        if (value == nullptr) {
            delete_cell(v, key);
            return 0;
        }
        CellKey k = write_key(key);
        store_cell(v, k.i, k.j, is_zelvar(value) ? first_cell(value) : value);
        return 0;
    });
}

// -- delegated operations: the first cell's value stands in for the variable ------------------

Py_hash_t ZelVar_hash(PyObject *self) {
    return PyObject_Hash(first_value(self).get());
}

PyObject *ZelVar_call(PyObject *self, PyObject *args, PyObject *kwargs) {
    return PyObject_Call(first_value(self).get(), args, kwargs);
}

PyObject *ZelVar_str(PyObject *self) {
    return PyObject_Str(first_value(self).get());
}

// The hooks that pickle and copy look up on the object are the variable's own: delegated,
// they would be the first value's, and a saved or copied array would come back as that value.
bool is_own_hook(PyObject *name) {
    if (!PyUnicode_Check(name) || PyUnicode_GET_LENGTH(name) < 8 ||
        PyUnicode_READ_CHAR(name, 0) != '_')
        return false;
    for (const char *hook :
         {"__reduce_ex__", "__reduce__", "__setstate__", "__copy__", "__deepcopy__"})
        if (PyUnicode_CompareWithASCIIString(name, hook) == 0)
            return true;
    return false;
}

PyObject *ZelVar_getattro(PyObject *self, PyObject *name) {
    if (is_own_hook(name))
        return PyObject_GenericGetAttr(self, name);
    return PyObject_GetAttr(first_value(self).get(), name);
}

int ZelVar_setattro(PyObject *self, PyObject *name, PyObject *value) {
    return PyObject_SetAttr(first_value(self).get(), name, value);
}

PyObject *ZelVar_richcompare(PyObject *a, PyObject *b, int op) {
    return PyObject_RichCompare(first_value(a).get(), first_value(b).get(), op);
}

// -- number protocol ------------------------------------------------------------------------------

// The interpreter's own operation on the unwrapped operands, in the order written.
template <PyObject *(*operation)(PyObject *, PyObject *)>
PyObject *unwrapped(PyObject *a, PyObject *b) {
    return operation(first_value(a).get(), first_value(b).get());
}

template <PyObject *(*operation)(PyObject *)>
PyObject *unwrapped(PyObject *a) {
    return operation(first_value(a).get());
}

constexpr binaryfunc ZelVar_nb_add = unwrapped<PyNumber_Add>;
constexpr binaryfunc ZelVar_nb_subtract = unwrapped<PyNumber_Subtract>;
constexpr binaryfunc ZelVar_nb_remainder = unwrapped<PyNumber_Remainder>;
constexpr unaryfunc ZelVar_nb_negative = unwrapped<PyNumber_Negative>;
constexpr unaryfunc ZelVar_nb_positive = unwrapped<PyNumber_Positive>;
constexpr unaryfunc ZelVar_nb_absolute = unwrapped<PyNumber_Absolute>;
constexpr binaryfunc ZelVar_nb_and = unwrapped<PyNumber_And>;
constexpr binaryfunc ZelVar_nb_xor = unwrapped<PyNumber_Xor>;
constexpr binaryfunc ZelVar_nb_or = unwrapped<PyNumber_Or>;
constexpr unaryfunc ZelVar_nb_int = unwrapped<PyNumber_Long>;
constexpr unaryfunc ZelVar_nb_float = unwrapped<PyNumber_Float>;

// float(x) of an unwrapped operand. Exact ints and floats are converted in place, as float()
// converts them (OverflowError for an int past the double range); the rest go through float().
double float_value(PyObject *x) {
    if (PyFloat_CheckExact(x))
        return PyFloat_AS_DOUBLE(x);
    if (PyLong_CheckExact(x)) {
        double d = PyLong_AsDouble(x);
        if (d == -1.0 && PyErr_Occurred())
            throw_error();
        return d;
    }
    Owned f = Owned::check(PyNumber_Float(x));
    return PyFloat_AS_DOUBLE(f.get());
}

// a * b multiplies float(a) by float(b): the product of two ints is a float, and a sequence
// operand fails instead of repeating.
PyObject *ZelVar_nb_mul(PyObject *a, PyObject *b) {
    return guard([&] {
        Owned x = first_value(a), y = first_value(b);
        const double left = float_value(x.get());
        return PyFloat_FromDouble(left * float_value(y.get()));
    });
}

// Classic division: two ints divide to the floor of their quotient, anything else exactly.
//     7 / 2 == 3,  -7 / 2 == -4,  7.0 / 2 == 3.5
PyObject *ZelVar_nb_divide(PyObject *a, PyObject *b) {
    Owned x = first_value(a), y = first_value(b);
    if (PyLong_CheckExact(x.get()) && PyLong_CheckExact(y.get()))
        return PyNumber_FloorDivide(x.get(), y.get());
    return PyNumber_TrueDivide(x.get(), y.get());
}
// The truth of the first cell's value; an empty first cell is false. Length plays no part.
int ZelVar_nb_bool(PyObject *self) {
    PyObject *first = first_cell(self);
    if (first == nullptr)
        return 0;
    return PyObject_IsTrue(Owned::ref(first).get());
}

// v += w: the first cell takes unwrap(v) += unwrap(w) (a list there is extended in place) and
// the variable itself is the result. A sum that is a variable stores its own first value.
PyObject *ZelVar_nb_inplace_add(PyObject *a, PyObject *b) {
    return guard([&] {
        Owned sum = Owned::check(unwrapped<PyNumber_InPlaceAdd>(a, b));
        if (!is_zelvar(a))
            return sum;
        store_cell(as_zelvar(a), 0, 0, unwrap_zelvar(sum.get()));
        return Owned::ref(a);
    });
}

// -- methods --------------------------------------------------------------------------------------

// Reached by sys.getsizeof, which looks __sizeof__ up on the type; v.__sizeof__ is the first
// value's, like every other attribute.
PyObject *ZelVar_sizeof(PyObject *self, PyObject *) {
    return PyLong_FromSsize_t(Py_ssize_t(sizeof(ZelVar_Object)) +
                              cell_count(as_zelvar(self)) * Py_ssize_t(sizeof(PyObject *)));
}

// -- pickling and copying ---------------------------------------------------------------------
//
//   v.__reduce__() == (quorvel._empty_ZelVar, (), (arraylen, array2Dlen, {position: value}))
//
// The state lists the non-empty cells only, so empty cells stay empty. pickle, copy.copy and
// copy.deepcopy make the variable first and fill it through __setstate__ afterwards, so a
// value that refers back to the variable (a list holding it) is restored as well.

PyObject *empty_zelvar_fn = nullptr; // quorvel._empty_ZelVar, held for the process

PyObject *ZelVar_reduce(PyObject *self, PyObject *) {
    return guard([&] {
        ZelVar_Object *v = as_zelvar(self);
        // Taken before any Python allocation, which may run code that rewrites the variable.
        const int32_t a = v->members != nullptr ? v->arraylen : 1;
        const int32_t b = v->members != nullptr ? v->array2Dlen : 1;
        std::vector<Owned> snapshot;
        snapshot.reserve(size_t(cell_count(v)));
        for (Py_ssize_t p = 0; p < cell_count(v); ++p)
            snapshot.push_back(Owned::ref(v->members[p]));
        Owned filled = Owned::check(PyDict_New());
        for (size_t p = 0; p < snapshot.size(); ++p) {
            if (!snapshot[p])
                continue;
            Owned key = Owned::check(PyLong_FromSize_t(p));
            check(PyDict_SetItem(filled.get(), key.get(), snapshot[p].get()));
        }
        return Owned::check(Py_BuildValue("O()(iiO)", empty_zelvar_fn, a, b, filled.get()));
    });
}

// An extent of a saved state: an int from 1 to kMaxExtent.
long state_extent(PyObject *state, Py_ssize_t i) {
    PyObject *item = PyTuple_GET_ITEM(state, i);
    QV_REQUIRE(PyLong_Check(item), PyExc_TypeError,
               "ZelVar state item %zd must be an int extent, not %.200s", i, type_name(item));
    long extent = PyLong_AsLong(item);
    if (extent == -1 && PyErr_Occurred()) {
        if (!PyErr_ExceptionMatches(PyExc_OverflowError))
            throw_error();
        PyErr_Clear();
    }
    QV_REQUIRE(extent >= 1 && extent <= kMaxExtent, PyExc_ValueError,
               "ZelVar state item %zd must be an extent from 1 to %ld, not %R", i, kMaxExtent,
               item);
    return extent;
}

// Refills the variable from (arraylen, array2Dlen, {position: value}). The whole state is
// checked first: a malformed one raises TypeError or ValueError and changes nothing. The old
// values are released last, when the variable holds the new cells.
PyObject *ZelVar_setstate(PyObject *self, PyObject *arg) {
    return guard([&] {
        Owned state = checked_state(arg, 3, "ZelVar");
        const long a = state_extent(state.get(), 0), b = state_extent(state.get(), 1);
        QV_REQUIRE(a * b <= kMaxCells, PyExc_ValueError,
                   "ZelVar state of %ld x %ld cells has more than %ld cells", a, b, kMaxCells);
        const Py_ssize_t count = a * b;
        PyObject *filled = PyTuple_GET_ITEM(state.get(), 2);
        QV_REQUIRE(PyDict_Check(filled), PyExc_TypeError,
                   "ZelVar state item 2 must be a dict of cells, not %.200s", type_name(filled));
        // Exact ints and type checks run no Python code, so the dict stays as it is.
        Py_ssize_t pos = 0;
        PyObject *key, *value;
        while (PyDict_Next(filled, &pos, &key, &value)) {
            QV_REQUIRE(PyLong_CheckExact(key), PyExc_TypeError,
                       "ZelVar state cell positions must be ints, not %.200s", type_name(key));
            const Py_ssize_t p = PyLong_AsSsize_t(key);
            if (p == -1 && PyErr_Occurred())
                PyErr_Clear();
            QV_REQUIRE(p >= 0 && p < count, PyExc_ValueError,
                       "ZelVar state cell position %R is outside %ld x %ld cells", key, a, b);
            QV_REQUIRE(!is_zelvar(value), PyExc_TypeError, "ZelVar state cell %R holds a ZelVar",
                       key);
        }
        auto *block = static_cast<PyObject **>(PyMem_Calloc(size_t(count), sizeof(PyObject *)));
        if (block == nullptr)
            throw std::bad_alloc();
        pos = 0;
        while (PyDict_Next(filled, &pos, &key, &value))
            block[PyLong_AsSsize_t(key)] = Py_NewRef(value);
        ZelVar_Object *v = as_zelvar(self);
        CellBlock old = detach_cells(v);
        v->members = block;
        v->arraylen = int32_t(a);
        v->array2Dlen = int32_t(b);
        release_cells(old);
        return Owned::none();
    });
}

PyObject *empty_zelvar(PyObject *, PyObject *) {
    return ZelVar_new(&ZelVar_Type, nullptr, nullptr);
}

PyMethodDef ZelVar_module_functions[] = {
    {"_empty_ZelVar", empty_zelvar, METH_NOARGS,
     "_empty_ZelVar()\n--\n\nA ZelVar of one empty cell, as unpickling makes it before "
     "__setstate__."},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef ZelVar_methods[] = {
    {"__sizeof__", ZelVar_sizeof, METH_NOARGS,
     "__sizeof__($self, /)\n--\n\nSize of the variable in bytes, its cell block included."},
    {"__reduce__", ZelVar_reduce, METH_NOARGS,
     "__reduce__($self, /)\n--\n\n(quorvel._empty_ZelVar, (), (arraylen, array2Dlen, "
     "{position: value})): every non-empty cell and both extents."},
    {"__setstate__", ZelVar_setstate, METH_O,
     "__setstate__($self, state, /)\n--\n\nRefill the variable from the state that "
     "__reduce__ gives."},
    {nullptr, nullptr, 0, nullptr},
};

PyNumberMethods ZelVar_numbermethods = {
    .nb_add = ZelVar_nb_add,
    .nb_subtract = ZelVar_nb_subtract,
    .nb_multiply = ZelVar_nb_mul,
    .nb_remainder = ZelVar_nb_remainder,
    .nb_negative = ZelVar_nb_negative,
    .nb_positive = ZelVar_nb_positive,
    .nb_absolute = ZelVar_nb_absolute,
    .nb_bool = ZelVar_nb_bool,
    .nb_and = ZelVar_nb_and,
    .nb_xor = ZelVar_nb_xor,
    .nb_or = ZelVar_nb_or,
    .nb_int = ZelVar_nb_int,
    .nb_float = ZelVar_nb_float,
    .nb_inplace_add = ZelVar_nb_inplace_add,
    .nb_true_divide = ZelVar_nb_divide,
};

PyMappingMethods ZelVar_mappingmethods = {
    .mp_length = ZelVar_mp_len,
    .mp_subscript = ZelVar_mp_subscript,
    .mp_ass_subscript = ZelVar_mp_ass_subscript,
};

} // namespace

PyTypeObject ZelVar_Type = {
    .ob_base = {PyObject_HEAD_INIT(nullptr) 0},
    .tp_name = "py_quorvel.ZelVar",
    .tp_basicsize = sizeof(ZelVar_Object),
    .tp_dealloc = ZelVar_dealloc,
    .tp_as_number = &ZelVar_numbermethods,
    .tp_as_mapping = &ZelVar_mappingmethods,
    .tp_hash = ZelVar_hash,
    .tp_call = ZelVar_call,
    .tp_str = ZelVar_str,
    .tp_getattro = ZelVar_getattro,
    .tp_setattro = ZelVar_setattro,
    .tp_flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC,
    .tp_doc = "ZelVar(value, /)\n--\n\nZel-compatible magical variable",
    .tp_traverse = ZelVar_traverse,
    .tp_clear = ZelVar_clear,
    .tp_richcompare = ZelVar_richcompare,
    .tp_methods = ZelVar_methods,
    .tp_init = ZelVar_init,
    .tp_new = ZelVar_new,
    .tp_vectorcall = ZelVar_vectorcall,
};

int add_ZelVar(PyObject *module) {
    if (zelvar_zero == nullptr && (zelvar_zero = PyLong_FromLong(0)) == nullptr)
        return -1;
    set_script_value(unwrap_zelvar);
    if (PyModule_AddFunctions(module, ZelVar_module_functions) < 0)
        return -1;
    if (empty_zelvar_fn == nullptr &&
        (empty_zelvar_fn = PyObject_GetAttrString(module, "_empty_ZelVar")) == nullptr)
        return -1;
    return add_type(module, &ZelVar_Type, "ZelVar");
}
