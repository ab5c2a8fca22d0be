// Record numbering:
//
//   int(record)  == index by identity of record in zel6.game.<list>, read afresh each call
#include "records/numbering.h"

#include "module/names.h"
#include "module/state.h"

using namespace qv;

namespace {

// zel6.game.<list_name>, a new reference; AttributeError when either step is missing.
Owned game_list(PyObject *list_name) {
    Owned game = Owned::check(PyObject_GetAttr(host_module(HostModule::zel6).get(), names().game));
    return Owned::check(PyObject_GetAttr(game.get(), list_name));
}

// Index of the first item of `list` that is `record` itself, -1 when none is. The scan makes
// no calls into Python, so the item array stays valid throughout.
Py_ssize_t identity_index(PyObject *list, PyObject *record) {
    PyObject **items = PySequence_Fast_ITEMS(list);
    Py_ssize_t n = PyList_GET_SIZE(list);
    for (Py_ssize_t i = 0; i < n; ++i)
        if (items[i] == record)
            return i;
    return -1;
}

} // namespace

namespace qv {

Py_ssize_t game_sequence_position(PyObject *record, PyObject *list_name) {
    Owned list = game_list(list_name);
    QV_REQUIRE(PyList_Check(list.get()), PyExc_TypeError, "zel6.game.%U must be a list, not %.200s",
               list_name, type_name(list.get()));
    Py_ssize_t i = identity_index(list.get(), record);
    QV_REQUIRE(i >= 0, PyExc_LookupError, "%.200s object is not in zel6.game.%U", type_name(record),
               list_name);
    return i;
}

} // namespace qv

PyObject *Game_Sequence_Index(PyObject *record, PyObject *list_name) {
    return guard([&] { return PyLong_FromSsize_t(game_sequence_position(record, list_name)); });
}

PyObject *Game_Sequence_Index_F(PyObject *record, PyObject *list_name) {
    return guard(
        [&] { return PyFloat_FromDouble(double(game_sequence_position(record, list_name))); });
}

PyObject *Game_Sequence_Index_S(PyObject *record, PyObject *list_name) {
    return guard([&] {
        Owned list = game_list(list_name);
        Py_ssize_t i = PyList_Check(list.get()) ? identity_index(list.get(), record) : -1;
        return PyUnicode_FromFormat("%zd", i);
    });
}
