#include "module/host.h"

#include "module/args.h"
#include "module/state.h"

#include <array>
#include <cstring>
#include <string>

namespace qv {

namespace {

struct Binding {
    const char *module;
    const char *path;
    PyObject *value; // one reference held, or null while unbound
};

std::array<Binding, size_t(HostFn::count)> g_bindings = {{
#define QV_HOST_ENTRY(name, module, path) {module, path, nullptr},
    QV_HOST_BINDINGS(QV_HOST_ENTRY)
#undef QV_HOST_ENTRY
}};

// The registry of RegisterInstancesDict: one reference held to each, null before it.
struct RegistrySlots {
    PyObject *instances_dict;
    PyObject *objectinstancebase_type;
    PyObject *objectinstancezero_type;
    PyObject *particlesystem_type;
};
RegistrySlots g_registry = {nullptr, nullptr, nullptr, nullptr};

// Resolves a dotted attribute path from a module; null (no exception) when any step is
// missing, since a host without a name simply leaves its binding empty.
PyObject *resolve(PyObject *module, const char *path) {
    Owned current = Owned::ref(module);
    std::string rest = path;
    while (current) {
        size_t dot = rest.find('.');
        std::string name = rest.substr(0, dot);
        current = Owned::steal(PyObject_GetAttrString(current.get(), name.c_str()));
        if (dot == std::string::npos)
            break;
        rest.erase(0, dot + 1);
    }
    if (!current)
        PyErr_Clear();
    return current.release();
}

} // namespace

Owned host(HostFn which) {
    const Binding &b = g_bindings[size_t(which)];
    QV_REQUIRE(b.value != nullptr, PyExc_RuntimeError,
               "host binding %s.%s is not bound (RegisterInstancesDict() not called, or the "
               "host has no such attribute)",
               b.module, b.path);
    return Owned::ref(b.value);
}

Registry registry() {
    QV_REQUIRE(g_registry.instances_dict != nullptr, PyExc_RuntimeError,
               "RegisterInstancesDict() has not been called");
    return {Owned::ref(g_registry.instances_dict), Owned::ref(g_registry.objectinstancebase_type),
            Owned::ref(g_registry.objectinstancezero_type),
            Owned::ref(g_registry.particlesystem_type)};
}

Owned bindings_dict() {
    Owned result = Owned::check(PyDict_New());
    for (const Binding &b : g_bindings) {
        std::string key = std::string(b.module) + "." + b.path;
        check(PyDict_SetItemString(result.get(), key.c_str(), b.value ? b.value : Py_None));
    }
    return result;
}

} // namespace qv

using namespace qv;

PyObject *RegisterInstancesDict(PyObject *, PyObject *args) {
    return guard([&] {
        static const Signature sig{"RegisterInstancesDict",
                                   {"instances", "base_type", "zero_type", "particlesystem_type"}};
        PyObject *instances = nullptr, *base_type = nullptr, *zero_type = nullptr,
                 *particlesystem_type = nullptr;
        parse_args(args, sig, instances, base_type, zero_type, particlesystem_type);
        // Checked before anything is stored: arguments given in another order would otherwise
        // be taken, and fail much later in an instance lookup.
        QV_REQUIRE(PyMapping_Check(instances) && !PyType_Check(instances), PyExc_TypeError,
                   "RegisterInstancesDict() argument 'instances' must be a mapping from instance "
                   "id to instance, not %.200s",
                   type_name(instances));
        PyObject *types[3] = {base_type, zero_type, particlesystem_type};
        for (size_t i = 0; i < 3; ++i)
            QV_REQUIRE(PyType_Check(types[i]), PyExc_TypeError,
                       "RegisterInstancesDict() argument '%s' must be a type, not %.200s",
                       sig.name(i + 1), type_name(types[i]));
        take_host_modules(false); // the runtime's own, in place of stand-ins made at import
        replace_ref(g_registry.instances_dict, instances);
        replace_ref(g_registry.objectinstancebase_type, base_type);
        replace_ref(g_registry.objectinstancezero_type, zero_type);
        replace_ref(g_registry.particlesystem_type, particlesystem_type);
        for (Binding &b : g_bindings) {
            PyObject *module = std::strcmp(b.module, "zel6") == 0 ? zel6 : zelapi;
            // Resolved before the old binding is read: the attribute lookups run Python code,
            // which may call this function again and replace it.
            Owned value = Owned::steal(resolve(module, b.path));
            replace_ref(b.value, value.get());
        }
        return Owned::none();
    });
}
