#include "testhooks/hooks.h"

#include "module/surface.h"

namespace qv::hooks {

namespace {

const TesthooksApi *g_api = nullptr;

PyModuleDef testhooks_module = {
    .m_base = PyModuleDef_HEAD_INIT,
    .m_name = "quorvel_testhooks",
    .m_doc = "Private test and benchmark hooks of quorvel; never installed.",
    .m_size = -1,
};

PyObject *state(PyObject *, PyObject *) {
    return api().module_state();
}

PyObject *bindings(PyObject *, PyObject *) {
    return api().host_bindings();
}

PyMethodDef module_hooks[] = {
    {"state", state, METH_NOARGS,
     "state()\n--\n\nquorvel's module-wide scalar state as a dict: the display, its white, "
     "the view's scale, the frame counter."},
    {"bindings", bindings, METH_NOARGS,
     "bindings()\n--\n\nEvery host binding quorvel holds, by its dotted name; None where it "
     "is empty."},
    {nullptr, nullptr, 0, nullptr},
};

} // namespace

const TesthooksApi &api() {
    return *g_api;
}

const char *text_arg(PyObject *o, const Signature &sig, size_t i) {
    QV_REQUIRE(PyUnicode_Check(o), PyExc_TypeError, "%s() argument '%s' must be str, not %.200s",
               sig.function, sig.name(i), type_name(o));
    const char *text = PyUnicode_AsUTF8(o);
    if (text == nullptr)
        throw_error();
    return text;
}

} // namespace qv::hooks

PyMODINIT_FUNC PyInit_quorvel_testhooks() {
    using namespace qv::hooks;
    // Imports quorvel, whose code every hook runs.
    g_api = static_cast<const qv::TesthooksApi *>(PyCapsule_Import(qv::kTesthooksApiCapsule, 0));
    if (g_api == nullptr || !qv::bind_pygame())
        return nullptr;
    qv::Owned module = qv::Owned::steal(PyModule_Create(&testhooks_module));
    for (PyMethodDef *table : {module_hooks, pixel_hooks, particle_hooks, room_hooks})
        if (!module || PyModule_AddFunctions(module.get(), table) < 0)
            return nullptr;
    return module.release();
}
