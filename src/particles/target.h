// What particles are drawn with: the display pinned, the host's Surface type held, and the
// drawing context over both. render() reports when it ran Python code (a message written),
// after which the caller makes a new target.
#pragma once

#include "module/pyref.h"
#include "module/surface.h"
#include "particles/handles.h"
#include "particles/render.h"

namespace qv::part {

class ParticleTarget {
  public:
    // `function` names the caller in the error of a closed display.
    explicit ParticleTarget(const char *function)
        : display_(pin_display(PinFor::sdl, function)), type_(surface_type()),
          context_(display_, reinterpret_cast<PyTypeObject *>(type_.get())) {}
    DrawContext &context() { return context_; }

  private:
    Pinned display_;
    Owned type_;
    DrawContext context_;
};

} // namespace qv::part
