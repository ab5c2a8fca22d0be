/*
 * Keeps one interned Python string per distinct text in a process-wide table, which names() also
 * fills its fields from, so callers borrow the strings and never release them.
 */
#include "module/names.h"

#include <string>
#include <unordered_map>

namespace qv {

PyObject *interned(const char *text) {
    static std::unordered_map<std::string, PyObject *> table; // one reference each, kept
    auto [it, added] = table.try_emplace(text, nullptr);
    if (added) {
        PyObject *name = PyUnicode_InternFromString(text);
        if (name == nullptr) {
            // Without this the null entry would stay, and the next call for the same text would
            // return null instead of trying again.
            table.erase(it);
            throw_error();
        }
        it->second = name;
    }
    return it->second;
}

namespace {

Names make_names() {
    Names n{};
#define QV_NAME_INIT(name) n.name = interned(#name);
    QV_NAMES(QV_NAME_INIT)
#undef QV_NAME_INIT
    n.color_to_int = interned("__color_to_int");
    return n;
}

} // namespace

const Names &names() {
    static const Names n = make_names();
    return n;
}

Owned attr(PyObject *o, PyObject *name) {
    return Owned::check(PyObject_GetAttr(o, name));
}

void set_attr(PyObject *o, PyObject *name, PyObject *value) {
    check(PyObject_SetAttr(o, name, value));
}

} // namespace qv
