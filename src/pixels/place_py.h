// The one blit of every image a frame places: sprites, backgrounds, tiles, view ports.
#pragma once

#include "module/surface.h"

#include <cstdint>

namespace qv::px {

// Whose blit an image takes where no exact shortcut applies: pygame's (`target.blit(image,
// pos)`, as the host runtime draws sprites and backgrounds: pygame blends per-pixel alpha with
// blitters of its own) or SDL's (SDL_BlitSurface, as the frame has always blitted tiles and
// view ports).
enum class BlitAs { pygame, sdl };

// Places all of the pinned `image` (or its rectangle sx, sy, sw, sh) on the pinned `target`
// at (x, y), any 64-bit position: nothing when no pixel of it lands on the target; a plain
// copy when that is what either blit does (copy_blit); pygame's blend by quorvel's kernels
// when pygame would blend by it (alpha_over_blit, for BlitAs::pygame); else the blit `as`
// names. The same pixels as that blit in every case. Raises pygame.error when it fails.
void place_image(const Pinned &image, const Pinned &target, int64_t x, int64_t y, BlitAs as);
void place_image_part(const Pinned &image, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                      const Pinned &target, int64_t x, int64_t y, BlitAs as);

} // namespace qv::px
