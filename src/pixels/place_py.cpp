#include "pixels/place_py.h"

#include "pixels/blit.h"

namespace qv::px {

void place_image(const Pinned &image, const Pinned &target, int64_t x, int64_t y, BlitAs as) {
    place_image_part(image, 0, 0, image.sdl()->w, image.sdl()->h, target, x, y, as);
}

void place_image_part(const Pinned &image, int64_t sx, int64_t sy, int64_t sw, int64_t sh,
                      const Pinned &target, int64_t x, int64_t y, BlitAs as) {
    const std::optional<Placement> at = placement(image, sx, sy, sw, sh, target, x, y);
    // The two shortcuts take disjoint pairs (blend mode BLEND, NONE): their order changes no
    // pixel, and a sprite or background, mostly per-pixel alpha, meets its own first.
    if (!at || (as == BlitAs::pygame && alpha_over_blit(image, target, *at)) ||
        copy_blit(image, target, *at))
        return;
    if (as == BlitAs::pygame)
        pygame_blit(target, image, SDL_Rect{at->sx, at->sy, at->w, at->h}, at->x, at->y);
    else if (!sdl_blit(image, target, *at))
        raise_sdl_error("blit failed");
}

} // namespace qv::px
