// Module functions of the particle system, entered in the module's function table.
#pragma once

#include "module/pyref.h"

namespace qv::part {

PyObject *CParticle_new(PyObject *self, PyObject *args);
PyObject *CParticle_new_size_color(PyObject *self, PyObject *args);
PyObject *CParticle_step(PyObject *self, PyObject *args);
PyObject *CParticle_dec_ttl(PyObject *self, PyObject *args);
PyObject *CParticle_dec_ttl_and_render(PyObject *self, PyObject *args);
PyObject *CParticle_attach_beancounter(PyObject *self, PyObject *args);
PyObject *CParticle_type_cache_clear(PyObject *self, PyObject *args);
PyObject *particles_step_and_render(PyObject *self, PyObject *args);
PyObject *particles_step(PyObject *self, PyObject *args);
PyObject *particles_burst(PyObject *self, PyObject *args);

PyObject *part_type_alpha2(PyObject *self, PyObject *args);
PyObject *part_type_alpha3(PyObject *self, PyObject *args);
PyObject *part_type_blend(PyObject *self, PyObject *args);
PyObject *part_type_color3(PyObject *self, PyObject *args);
PyObject *part_type_create(PyObject *self, PyObject *args);
PyObject *part_type_direction(PyObject *self, PyObject *args);
PyObject *part_type_gravity(PyObject *self, PyObject *args);
PyObject *part_type_life(PyObject *self, PyObject *args);
PyObject *part_type_orientation(PyObject *self, PyObject *args);
PyObject *part_type_scale(PyObject *self, PyObject *args);
PyObject *part_type_shape(PyObject *self, PyObject *args);
PyObject *part_type_size(PyObject *self, PyObject *args);
PyObject *part_type_speed(PyObject *self, PyObject *args);
PyObject *part_type_sprite(PyObject *self, PyObject *args);

// The seed of drand48, for replays.
PyObject *random_seed(PyObject *self, PyObject *args);

// Saved games (underscore names, not part of the typed interface): the state of drand48, read and
// set; a particle as a tuple of its fields, and made again from one.
PyObject *random_state(PyObject *self, PyObject *args);
PyObject *particle_state(PyObject *self, PyObject *particle);
PyObject *particle_restore(PyObject *self, PyObject *state);

} // namespace qv::part
