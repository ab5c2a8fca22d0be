// Frame statistics for a game's authors, opt in: while set_frame_stats(True) holds, each
// frame of Room_Draw records where its time went (by view and phase, by sprite and by draw
// code, the slowest draw code by instance) and frame_stats() returns the last frame's. Off,
// the frame pays one test per object. Only the outermost frame records: one drawn by draw
// code inside it counts as that draw code's time.
#pragma once

#include "module/pyref.h"

#include <chrono>
#include <cstdint>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace qv::rooms::stats {

// A reading of the processor's time-stamp counter, which runs at a constant rate on the
// processors that run this (elsewhere the steady clock's nanoseconds): cheap enough to take
// once per object. A frame's ticks become seconds by the frame's own time on the steady clock.
inline uint64_t ticks() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// True while the outermost frame is being recorded.
bool recording();

// Room_Draw's frame: begun before anything is drawn, ended however it ends (nested frames,
// which are not recorded, too).
void begin_frame();
void end_frame();

// A view of the frame, and its backgrounds' time.
void begin_view(int v);
void add_backgrounds(uint64_t spent);

// How an object of the drawing list was drawn, and by what: `key` the sprite of default
// drawing or the code object of draw code (borrowed; null for the other kinds).
enum class Drawn { sprite, code, particles, resolved };
void add_object(Drawn how, PyObject *key, PyObject *o, uint64_t spent);

} // namespace qv::rooms::stats

// set_frame_stats(on) and frame_stats(): the module functions.
PyObject *set_frame_stats_fn(PyObject *self, PyObject *args);
PyObject *frame_stats_fn(PyObject *self, PyObject *args);
