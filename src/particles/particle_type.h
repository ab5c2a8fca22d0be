// Particle types: the plain record behind a "quorvel.part_type" capsule, its setters and the
// cache of prepared images its particles are drawn from.
//
//   size_range  == size_max - size_min          (single precision, as every difference)
//   size_incr   == size_range * incr            size_wiggle == size_range * wiggle
//   speed_range == speed_max - speed_min        dir_range   == dir_max - dir_min
//   life_range  == life_max - life_min          (integers, truncated toward zero)
//
// Fields marked "recorded" are stored for scripts and never read by stepping or drawing.
//
// The particle records are where Python and pixels meet: a type holds its shape as a Python
// object (a pygame Surface or a sprite record, one reference) beside the SDL surfaces of its
// prepared images, and a particle holds its type's capsule. Stepping touches no Python
// object; drawing reads the shape's surfaces and may write a message line.
#pragma once

#include "module/pyref.h"
#include "module/surface.h"

#include <cstdint>
#include <unordered_map>

namespace qv::part {

// What selects a prepared image: the tuple (w, h, colour, alpha[, angle]) of the three cached
// drawing paths, plus the frame when the shape is a sprite. `length` is kWithAngle for the keys
// with an angle and kWithoutAngle for the opaque tinted one (whose angle is 0); keys compare as
// those tuples do.
struct CacheKey {
    static constexpr int32_t kWithAngle = 5, kWithoutAngle = 4;
    int32_t w, h;
    uint32_t colour, alpha;
    int32_t angle;
    int32_t frame; // -1 for a Surface shape
    int32_t length;
    bool operator==(const CacheKey &) const = default;
};

struct CacheKeyHash {
    size_t operator()(const CacheKey &k) const noexcept {
        // Each word folded in and mixed (the splitmix64 finaliser), so keys that differ in
        // one field only spread over the buckets.
        uint64_t h = 0;
        for (uint64_t v :
             {uint64_t(uint32_t(k.w)) << 32 | uint32_t(k.h), uint64_t(k.colour) << 32 | k.alpha,
              uint64_t(uint32_t(k.angle)) << 32 | uint32_t(k.frame),
              uint64_t(uint32_t(k.length))}) {
            h = (h ^ v) + 0x9E3779B97F4A7C15ull;
            h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
            h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
            h ^= h >> 31;
        }
        return size_t(h);
    }
};

// Prepared images own their SDL surfaces; clearing the cache frees them and runs no Python
// code. Storing an image empties the cache first when it holds more than kLimit entries or the
// image would take it past kByteLimit, whatever the drawing path: a type whose particles fade
// through every alpha and angle would otherwise keep an image for each. The last few images
// found are remembered, since the particles of one type mostly ask for the same one or a few
// (their angles) in turn.
class ImageCache {
  public:
    static constexpr size_t kLimit = 100;
    static constexpr size_t kByteLimit = size_t(64) << 20;

    SDL_Surface *find(const CacheKey &key) {
        for (const Recent &r : recent_)
            if (r.image != nullptr && r.key == key)
                return r.image;
        auto hit = map_.find(key);
        if (hit == map_.end())
            return nullptr;
        return remember(key, hit->second.get());
    }
    // Stores `image` under a key that find() did not have; returns it.
    SDL_Surface *insert(const CacheKey &key, SurfacePtr image) {
        SDL_Surface *s = image.get();
        const size_t bytes = size_t(s->pitch) * size_t(s->h);
        if (map_.size() > kLimit || bytes_ + bytes > kByteLimit)
            clear();
        bytes_ += bytes;
        for (Recent &r : recent_) // an image replaced under its key is not served again
            if (r.key == key)
                r.image = nullptr;
        map_.insert_or_assign(key, std::move(image));
        return remember(key, s);
    }
    void clear() {
        for (Recent &r : recent_)
            r.image = nullptr;
        bytes_ = 0;
        map_.clear();
    }
    size_t size() const { return map_.size(); }
    auto begin() const { return map_.begin(); }
    auto end() const { return map_.end(); }

  private:
    struct Recent {
        CacheKey key{};
        SDL_Surface *image = nullptr; // held in map_, or null
    };
    SDL_Surface *remember(const CacheKey &key, SDL_Surface *image) {
        recent_[next_] = Recent{key, image};
        next_ = (next_ + 1) % kRecent;
        return image;
    }
    static constexpr size_t kRecent = 4;
    std::unordered_map<CacheKey, SurfacePtr, CacheKeyHash> map_;
    Recent recent_[kRecent];
    size_t next_ = 0;
    size_t bytes_ = 0; // pixel bytes of the images held
};

struct ParticleType {
    PyObject *shape = nullptr;        // owned: a Surface (part_type_shape) or any object
    SDL_Surface *shapesurf = nullptr; // recorded: the SDL surface of a Surface shape
    int32_t blend = 0;                // 0 normal, 1 or 128 additive
    int32_t animate = 0, stretch = 0; // sprite shapes: animate over the life, stretched
    int32_t random = 0;               // recorded, never set
    float size = 1.0f;                // recorded
    float size_min = 1.0f, size_max = 1.0f, size_range = 0.0f, size_incr = 0.0f, size_wiggle = 0.0f;
    float size_xscale = 1.0f, size_yscale = 1.0f;
    uint32_t startcolor, halfcolor, endcolor;
    float startalpha = 1.0f, halfalpha = 1.0f, endalpha = 1.0f;
    float speed_min = 0.0f, speed_max = 0.0f, speed_range = 0.0f;
    float speed_incr = 0.0f, speed_wiggle = 0.0f; // recorded
    float dir_min = 0.0f, dir_max = 0.0f, dir_range = 0.0f;
    float dir_incr = 0.0f, dir_wiggle = 0.0f; // recorded
    int32_t life_min = 30, life_max = 30, life_range = 0;
    float grav_amount = 0.0f, grav_dir = 0.0f; // recorded
    float orientation_min = 0.0f, orientation_max = 0.0f, orientation_incr = 0.0f,
          orientation_wiggle = 0.0f;
    float orientation_relative = 0.0f; // recorded: an integer flag stored as a float
    ImageCache cache;

    // A new type takes white as it is now (COLOR_WHITE) for its three colours.
    explicit ParticleType(uint32_t white) : startcolor(white), halfcolor(white), endcolor(white) {}
    ~ParticleType() { Py_CLEAR(shape); }
    ParticleType(const ParticleType &) = delete;
    ParticleType &operator=(const ParticleType &) = delete;
};

void set_size(ParticleType &t, float min, float max, float incr, float wiggle);
void set_speed(ParticleType &t, float min, float max, float incr, float wiggle);
void set_direction(ParticleType &t, float min, float max, float incr, float wiggle);
void set_orientation(ParticleType &t, float min, float max, float incr, float wiggle,
                     float relative);
void set_life(ParticleType &t, float min, float max);
void set_alpha2(ParticleType &t, float start, float end);
// Replaces the shape with `shape` (a new reference is taken); `surface` is its SDL surface
// for a Surface shape, else the recorded one is kept.
void set_shape(ParticleType &t, PyObject *shape, SDL_Surface *surface);
// The sprite flags: animate nonzero sets animate 1 and the truncated stretch; otherwise both
// become 0. True when random was asked for without animation (not implemented).
bool set_sprite_flags(ParticleType &t, float animate, float stretch, float random);

} // namespace qv::part
