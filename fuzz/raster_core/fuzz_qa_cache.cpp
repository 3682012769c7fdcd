// Sprite caches (".qa" files beside skin bitmaps) into sprites, then every frame drawn over a strip of
// the size the sprite asks for, so that accepted runs are proved to stay inside both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "raster/sprite/qa_sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace raster;
    const std::int64_t live = g_dib_live_blocks.load();
    qa_sprite* s = sprite_parse_cache(data, size);
    if (s == nullptr) {
        if (g_dib_live_blocks.load() != live) std::abort();
        return 0;
    }
    if (sprite_serialise(s).size() != size) std::abort();
    const std::int64_t strip_w = std::int64_t(s->frame_count) * s->frame_width;
    if (strip_w * s->frame_height <= (std::int64_t(1) << 22)) {
        packed_dib* strip = dib_create(int(strip_w), s->frame_height, true, 0x406080);
        packed_dib* dst = dib_create(s->frame_width + 3, s->frame_height + 3, true, 0);
        // Places near the hot spot, which may be any 32-bit number (the wrap of the place is harmless).
        const auto at = [](int offset, std::int32_t hot) {
            return static_cast<int>(offset - std::int64_t(hot));
        };
        for (int f = 0; f < s->frame_count; ++f) {
            sprite_draw_frame(strip, dst, at(1, s->hot_x), at(1, s->hot_y), s, f);
            sprite_draw_frame(strip, dst, at(-2, s->hot_x), at(2, s->hot_y), s, f);
            sprite_draw_frame_part(dst, 0, 0, strip, s, f, 1, 1, s->frame_width, 2);
        }
        int alpha = 0;
        sprite_alpha_at(s, s->frame_width / 2, s->frame_height / 2, &alpha);
        dib_free(strip);
        dib_free(dst);
    }
    sprite_free(s);
    return 0;
}
