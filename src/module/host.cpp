#include "module/host.h"

#include "module/args.h"
#include "module/names.h"
#include "module/state.h"

#include <array>
#include <cstring>
#include <string>

namespace qv {

namespace {

// Where each binding is found, in the order of HostFn.
struct BindingPlace {
    const char *module;
    const char *path;
};

constexpr std::array<BindingPlace, size_t(HostFn::count)> kBindingPlaces = {{
#define QV_HOST_ENTRY(name, module, path) {module, path},
    QV_HOST_BINDINGS(QV_HOST_ENTRY)
#undef QV_HOST_ENTRY
}};

// Resolves a dotted attribute path from a module; null (no exception) when any step is
// missing, since a host without a name simply leaves its binding empty. Each step's name is
// interned (module/names.h).
PyObject *resolve(PyObject *module, const char *path) {
    Owned current = Owned::ref(module);
    std::string rest = path;
    while (current) {
        size_t dot = rest.find('.');
        std::string name = rest.substr(0, dot);
        current = Owned::steal(PyObject_GetAttr(current.get(), interned(name.c_str())));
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
    const Owned &value = state().bindings[size_t(which)];
    const BindingPlace &place = kBindingPlaces[size_t(which)];
    QV_REQUIRE(value, PyExc_RuntimeError,
               "host binding %s.%s is not bound (RegisterInstancesDict() not called, or the "
               "host has no such attribute)",
               place.module, place.path);
    return Owned::ref(value.get());
}

Registry registry() {
    const ModuleState &s = state();
    QV_REQUIRE(s.instances_dict, PyExc_RuntimeError, "RegisterInstancesDict() has not been called");
    return {Owned::ref(s.instances_dict.get()), Owned::ref(s.objectinstancebase_type.get()),
            Owned::ref(s.objectinstancezero_type.get()), Owned::ref(s.particlesystem_type.get())};
}

Owned bindings_dict() {
    Owned result = Owned::check(PyDict_New());
    for (size_t i = 0; i < kBindingPlaces.size(); ++i) {
        // Read afresh each turn: setting an item can run Python code (a key's hash is a str's,
        // but the collector may run), which may rebind the host.
        PyObject *value = state().bindings[i].get();
        std::string key = std::string(kBindingPlaces[i].module) + "." + kBindingPlaces[i].path;
        check(PyDict_SetItemString(result.get(), key.c_str(), value ? value : Py_None));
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
        ModuleState &s = state();
        s.instances_dict = Owned::ref(instances);
        s.objectinstancebase_type = Owned::ref(base_type);
        s.objectinstancezero_type = Owned::ref(zero_type);
        s.particlesystem_type = Owned::ref(particlesystem_type);
        for (size_t i = 0; i < kBindingPlaces.size(); ++i) {
            const BindingPlace &place = kBindingPlaces[i];
            Owned module = host_module(std::strcmp(place.module, "zel6") == 0 ? HostModule::zel6
                                                                              : HostModule::zelapi);
            // Resolved before the old binding is replaced: the attribute lookups run Python
            // code, which may call this function again and replace it.
            Owned value = Owned::steal(resolve(module.get(), place.path));
            s.bindings[i] = std::move(value);
        }
        return Owned::none();
    });
}
