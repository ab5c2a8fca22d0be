#include "particles/particle.h"

#include "pixels/pixel_math.h"

#include <cmath>
#include <cstdlib>

namespace qv::part {

namespace {

// lo + range * u in double precision, stored in single precision.
float draw_in(float lo, float range) {
    return float(double(lo) + double(range) * drand48());
}

int32_t draw_life(const ParticleType &t) {
    return px::trunc_int(double(t.life_min) + double(t.life_range) * drand48());
}

float draw_angle(const ParticleType &t) {
    return draw_in(t.orientation_min, t.orientation_max - t.orientation_min);
}

// v moved by a uniform amount in [-w, w): (w + w) * u - w + v, w + w in single precision and
// the rest in double precision.
float wiggle(float v, float w) {
    return float(double(w + w) * drand48() - double(w) + double(v));
}

void hold_type(CParticle &p, PyObject *type, ParticleType *pt) {
    Py_INCREF(type);
    p.type = type;
    p.pt = pt;
}

} // namespace

CParticle::~CParticle() {
    if (beancounter != nullptr) {
        beancounter_decrement(beancounter);
        Py_CLEAR(beancounter);
    }
    Py_CLEAR(type);
}

void reset_velocities(CParticle &p) {
    const double r = double(p.direction) * 0.017453292519943295 + 1.5707963267948966;
    p.xvel = float(double(p.speed) * std::cos(r));
    p.yvel = float(double(p.speed) * std::sin(r));
}

void particle_init(CParticle &p, PyObject *type, ParticleType *pt, float x, float y) {
    const ParticleType &t = *pt;
    hold_type(p, type, pt);
    p.x = x;
    p.y = y;
    p.direction = draw_in(t.dir_min, t.dir_range);
    p.speed = draw_in(t.speed_min, t.speed_range);
    reset_velocities(p);
    p.size = draw_in(t.size_min, t.size_range);
    p.ttl = draw_life(t);
    p.startcolor = t.startcolor;
    p.halfcolor = t.halfcolor;
    p.endcolor = t.endcolor;
    p.lifespan = float(p.ttl);
    p.angle = draw_angle(t);
}

void particle_init_size_color(CParticle &p, PyObject *type, ParticleType *pt, float x, float y,
                              float size, uint32_t colour) {
    const ParticleType &t = *pt;
    hold_type(p, type, pt);
    p.x = x;
    p.y = y;
    p.size = size;
    p.startcolor = p.halfcolor = p.endcolor = colour;
    p.direction = draw_in(t.dir_min, t.dir_range);
    p.speed = draw_in(t.speed_min, t.speed_range);
    p.angle = draw_angle(t);
    reset_velocities(p);
    p.ttl = draw_life(t);
    p.lifespan = float(p.ttl);
}

int32_t step(CParticle &p) {
    const ParticleType &t = *p.pt;
    p.ttl = int32_t(uint32_t(p.ttl) - 1u); // wraps instead of overflowing at INT_MIN
    p.x += p.xvel;
    p.y += p.yvel;
    if (t.orientation_wiggle != 0.0f)
        p.angle = wiggle(p.angle, t.orientation_wiggle);
    if (t.orientation_incr != 0.0f) {
        p.angle += t.orientation_incr;
        if (p.angle < 0.0f)
            p.angle += 360.0f;
        else if (p.angle > 360.0f)
            p.angle -= 360.0f; // one correction per step: exactly 360 stays 360
    }
    // Always clamped, so a range narrowed after birth takes hold at the next step.
    if (p.angle > t.orientation_max)
        p.angle = t.orientation_max;
    else if (p.angle < t.orientation_min)
        p.angle = t.orientation_min;
    bool changed = false;
    if (t.size_wiggle != 0.0f) {
        p.size = wiggle(p.size, t.size_wiggle);
        changed = true;
    }
    if (t.size_incr != 0.0f) {
        p.size += t.size_incr;
        changed = true;
    }
    if (changed) { // a size that is left alone is not clamped either
        if (p.size < t.size_min)
            p.size = t.size_min;
        else if (p.size > t.size_max)
            p.size = t.size_max;
    }
    return p.ttl;
}

int32_t dec_ttl(CParticle &p) {
    p.ttl = int32_t(uint32_t(p.ttl) - 1u);
    return p.ttl;
}

void attach_beancounter(CParticle &p, Beancounter *counter) {
    Py_INCREF(counter); // before the old one goes: it may be the same counter
    Beancounter *old = p.beancounter;
    p.beancounter = counter;
    if (old != nullptr) {
        beancounter_decrement(old);
        Py_DECREF(old);
    }
    beancounter_increment(counter);
}

} // namespace qv::part
