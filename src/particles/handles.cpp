// Particle and particle-type handles as named capsules.
//
// A handle is a capsule named "quorvel.part_type" or "quorvel.particle" whose destructor is
// this file's: any other capsule, even one with the same name, is refused, so a pointer is
// never taken for a record it is not. The record is also the capsule's context, which reads
// without comparing names again.
#include "particles/handles.h"

#include "module/host.h"
#include "module/state.h"
#include "values/zelvar.h"

#include <memory>

namespace qv::part {

namespace {

const char TYPE_NAME[] = "quorvel.part_type";
const char PARTICLE_NAME[] = "quorvel.particle";

void type_destructor(PyObject *capsule) {
    delete static_cast<ParticleType *>(PyCapsule_GetPointer(capsule, TYPE_NAME));
}

void particle_destructor(PyObject *capsule) {
    delete static_cast<CParticle *>(PyCapsule_GetPointer(capsule, PARTICLE_NAME));
}

bool is_capsule(PyObject *o) {
    PyTypeObject *capsule_type = state().g_cobject_type_pointer;
    return Py_IS_TYPE(o, capsule_type ? capsule_type : &PyCapsule_Type);
}

bool is_ours(PyObject *o, const char *name, PyCapsule_Destructor destructor) {
    return is_capsule(o) && PyCapsule_GetDestructor(o) == destructor &&
           PyCapsule_GetName(o) == name;
}

// A new capsule owning `record`, freed by `destructor` (and by this call if it fails).
template <class Record>
Owned new_capsule(std::unique_ptr<Record> record, const char *name,
                  PyCapsule_Destructor destructor) {
    Owned capsule = Owned::check(PyCapsule_New(record.get(), name, destructor));
    check(PyCapsule_SetContext(capsule.get(), record.get()));
    record.release();
    return capsule;
}

} // namespace

// The capsule of a particle type handle: the capsule itself or a ZelVar holding it.
// "Returning NULL!" is written for an object that is neither a ZelVar nor a capsule.
PyObject *type_capsule(PyObject *handle, const char *function, const char *arg) {
    PyObject *o = handle;
    if (Py_IS_TYPE(handle, &ZelVar_Type)) {
        o = unwrap_zelvar(handle);
        QV_REQUIRE(is_ours(o, TYPE_NAME, type_destructor), PyExc_TypeError,
                   "%s() argument '%s' must be a particle type, not ZelVar holding %.200s",
                   function, arg, type_name(o));
        return o;
    }
    if (!is_capsule(handle))
        PySys_WriteStdout("Returning NULL!\n");
    QV_REQUIRE(is_ours(handle, TYPE_NAME, type_destructor), PyExc_TypeError,
               "%s() argument '%s' must be a particle type, not %.200s", function, arg,
               is_capsule(handle)
                   ? PyCapsule_GetName(handle) ? PyCapsule_GetName(handle) : "unnamed capsule"
                   : type_name(handle));
    return handle;
}

ParticleType *record_of(PyObject *capsule) {
    return static_cast<ParticleType *>(PyCapsule_GetContext(capsule));
}

ParticleType &type_of(PyObject *handle, const char *function) {
    return *record_of(type_capsule(handle, function));
}

CParticle &particle_of(PyObject *o, const char *function) {
    QV_REQUIRE(is_particle(o), PyExc_TypeError,
               "%s() argument 'particle' must be a particle, not %.200s", function,
               is_capsule(o) && PyCapsule_GetName(o) ? PyCapsule_GetName(o) : type_name(o));
    return *particle_record(o);
}

Owned particle_capsule(std::unique_ptr<CParticle> p) {
    return new_capsule(std::move(p), PARTICLE_NAME, particle_destructor);
}

Owned surface_type() {
    try {
        Owned t = host(HostFn::pygame_Surface);
        return PyType_Check(t.get()) ? std::move(t) : Owned();
    } catch (const PyErrorSet &) {
        PyErr_Clear();
        return Owned();
    }
}

bool is_particle(PyObject *o) {
    return is_ours(o, PARTICLE_NAME, particle_destructor);
}

Owned new_type_handle() {
    return new_capsule(std::make_unique<ParticleType>(uint32_t(state().COLOR_WHITE)), TYPE_NAME,
                       type_destructor);
}

} // namespace qv::part
