/*
 * Stores the settings of a particle type and works out the values derived from them (ranges,
 * scaled size steps, the middle alpha) at the moment of the call. Births draw their start values
 * from the ranges, and steps read the size and orientation fields straight from the type, so a
 * range has to be written together with its limits. Limits are kept as given, without being put in
 * order.
 */
#include "particles/particle_type.h"

#include "module/truncate.h"

namespace qv::part {

void set_size(ParticleType &t, float min, float max, float incr, float wiggle) {
    t.size_min = min;
    t.size_max = max;
    t.size_range = max - min;
    // With min 1, max 3 and incr 0.25 the range is 2 and each step adds 0.5; equal limits give 0,
    // which leaves the size alone.
    t.size_incr = t.size_range * incr;
    t.size_wiggle = t.size_range * wiggle;
}

void set_speed(ParticleType &t, float min, float max, float incr, float wiggle) {
    t.speed_min = min;
    t.speed_max = max;
    t.speed_range = max - min;
    t.speed_incr = incr; // not scaled by the range, unlike the size
    t.speed_wiggle = wiggle;
}

void set_direction(ParticleType &t, float min, float max, float incr, float wiggle) {
    t.dir_min = min;
    t.dir_max = max;
    t.dir_range = max - min;
    t.dir_incr = incr;
    t.dir_wiggle = wiggle;
}

void set_orientation(ParticleType &t, float min, float max, float incr, float wiggle,
                     float relative) {
    t.orientation_min = min;
    t.orientation_max = max;
    t.orientation_incr = incr;
    t.orientation_wiggle = wiggle;
    t.orientation_relative = float(trunc_int(relative));
}

void set_life(ParticleType &t, float min, float max) {
    t.life_min = trunc_int(min);
    t.life_max = trunc_int(max);
    // Subtracted as unsigned, so extreme limits wrap instead of overflowing.
    t.life_range = int32_t(uint32_t(t.life_max) - uint32_t(t.life_min));
}

void set_alpha2(ParticleType &t, float start, float end) {
    t.startalpha = start;
    t.endalpha = end;
    t.halfalpha = (start + end) * 0.5f;
}

void set_shape(ParticleType &t, PyObject *shape, SDL_Surface *surface) {
    replace_ref(t.shape, shape);
    if (surface != nullptr)
        t.shapesurf = surface;
}

bool set_sprite_flags(ParticleType &t, float animate, float stretch, float random) {
    if (animate != 0.0f) {
        t.animate = 1;
        t.stretch = trunc_int(stretch);
        return false;
    }
    t.animate = 0;
    t.stretch = 0;
    return random != 0.0f;
}

} // namespace qv::part
