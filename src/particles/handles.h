// The handles of particle types and particles that scripts hold: capsules that own their
// record. Each lookup refuses any other object with a TypeError naming `function`'s argument.
#pragma once

#include "module/pyref.h"
#include "particles/particle.h"

#include <memory>

namespace qv::part {

// A new particle type handle with the defaults of part_type_create.
Owned new_type_handle();

// A new particle handle owning `p`.
Owned particle_capsule(std::unique_ptr<CParticle> p);

// The capsule of a particle type handle (borrowed): the capsule itself or a ZelVar holding
// it. "Returning NULL!" is written for an object that is neither a ZelVar nor a capsule.
PyObject *type_capsule(PyObject *handle, const char *function, const char *arg = "handle");

// The record inside a capsule that type_capsule returned.
ParticleType *record_of(PyObject *capsule);

// The record of a particle type handle.
ParticleType &type_of(PyObject *handle, const char *function);

// True when `o` is a particle handle.
bool is_particle(PyObject *o);

// The record of a handle that is_particle accepted, without checking again.
inline CParticle *particle_record(PyObject *particle) {
    return static_cast<CParticle *>(PyCapsule_GetContext(particle));
}

// The record of a particle handle.
CParticle &particle_of(PyObject *o, const char *function);

// The host's pygame Surface type (what shapes are recognised by), held; null before
// RegisterInstancesDict or when the host has none.
Owned surface_type();

} // namespace qv::part
