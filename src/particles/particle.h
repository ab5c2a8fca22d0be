// Particles: the plain record behind a "quorvel.particle" capsule, its birth and its step.
//
//   xvel == speed * cos(direction in radians + pi/2),  yvel == speed * sin(... + pi/2)
//       so direction 0 moves toward growing y and 90 toward falling x
//   ttl counts down by exactly 1 per step, past 0 if the particle keeps being stepped
//   a counter holds one for every living particle attached to it
//
// Random numbers come from drand48, drawn in a fixed order (birth: direction, speed, size or
// angle, life, ...; step: orientation wiggle, then size wiggle, each only when nonzero), so a
// seeded run is reproducible draw for draw.
#pragma once

#include "particles/particle_type.h"
#include "records/beancounter.h"

namespace qv::part {

struct CParticle {
    float x = 0.0f, y = 0.0f;
    float direction = 0.0f, speed = 0.0f;
    float xvel = 0.0f, yvel = 0.0f;
    Beancounter *beancounter = nullptr; // owned, or null
    PyObject *type = nullptr;           // owned: the type's capsule, keeping `pt` alive
    ParticleType *pt = nullptr;         // the record inside `type`
    float size = 1.0f;
    int32_t ttl = 0;
    uint32_t startcolor = 0, halfcolor = 0, endcolor = 0;
    float lifespan = 0.0f;
    float angle = 0.0f;

    CParticle() = default;
    CParticle(const CParticle &) = delete;
    CParticle &operator=(const CParticle &) = delete;
    // Lets go of the counter (lowering it) and of the type.
    ~CParticle();
};

// A particle of type `pt` (whose capsule is `type`, referenced here) born at (x, y), with
// start values drawn from the type's ranges.
void particle_init(CParticle &p, PyObject *type, ParticleType *pt, float x, float y);
// The same with a given size and one colour for the whole life.
void particle_init_size_color(CParticle &p, PyObject *type, ParticleType *pt, float x, float y,
                              float size, uint32_t colour);
void reset_velocities(CParticle &p);
// One step: life, position, angle, size. Returns the new ttl.
int32_t step(CParticle &p);
int32_t dec_ttl(CParticle &p);
// Counts the particle in `counter` instead of its previous one (if any).
void attach_beancounter(CParticle &p, Beancounter *counter);

} // namespace qv::part
