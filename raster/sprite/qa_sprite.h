#pragma once
// Run-length alpha sprites: a skin's 8-bit alpha strip of 1..30 equal frames reduced to runs of equal
// alpha, drawn by mixing the matching frame of a 24-bit colour strip into a destination. Sprites are
// cached beside their bitmap as ".qa" files, which are outside input: every count and run is checked
// and a bad cache is ignored and rebuilt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "raster/dib/packed_dib.h"

namespace raster {

constexpr std::uint16_t QA_MAGIC = 550;
constexpr int QA_MAX_FRAMES = 30;
constexpr std::size_t QA_HEADER_BYTES = 284;
constexpr std::size_t QA_RUN_BYTES = 8;
constexpr int QA_ALPHA_THRESHOLD = 20;  // values at or below never form runs

struct qa_run {
    std::uint16_t x;
    std::uint16_t y;
    std::uint16_t length;
    std::uint8_t alpha;  // 21..255
    std::uint8_t pad;
};
static_assert(sizeof(qa_run) == QA_RUN_BYTES);

struct qa_frame {
    std::uint32_t run_count;
    qa_run* runs;  // counted block of run_count runs; null for a frame without runs
};

// The in-memory sprite (one counted block). The file header holds the same fields; it is read and
// written field by field, never as this record.
struct qa_sprite {
    std::uint16_t magic;
    std::uint16_t unused;
    std::int32_t hot_x;
    std::int32_t hot_y;
    std::int32_t frame_width;
    std::int32_t frame_height;
    std::int32_t min_x, min_y, max_x, max_y;  // of alpha above 20; all 0 when none
    std::int32_t frame_count;
    std::int32_t total_pixels;
    qa_frame frames[QA_MAX_FRAMES];
};

[[nodiscard]] qa_sprite* sprite_build(const packed_dib* image, int frames);
int sprite_free(qa_sprite* sprite);
// "skin/btn.bmp" -> "skin/btn.qa"; "skin/btn" -> "skin/btn.qa". Only the last path component counts.
std::string sprite_cache_name(const std::string& path);
// Parses cache bytes; null for anything that is not a sound cache.
[[nodiscard]] qa_sprite* sprite_parse_cache(const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> sprite_serialise(const qa_sprite* sprite);
[[nodiscard]] qa_sprite* sprite_load_cache(const std::string& path);
int sprite_save_cache(const qa_sprite* sprite, const std::string& path);
enum class SpriteCache { Use, Rebuild };
// The cache when allowed and sound (and made for `frames` frames), else the BMP, rebuilt; the cache is
// rewritten after a rebuild that was asked for or that replaced a bad cache.
[[nodiscard]] qa_sprite* sprite_load(SpriteCache cache, const std::string& path, int frames);
// Drawing needs a 24-bit destination and strip (strip exactly frames x frame width by frame height).
int sprite_check(const packed_dib* dst, int frame, const qa_sprite* sprite, const packed_dib* strip);
int sprite_draw_frame(const packed_dib* strip, packed_dib* dst, int x, int y, const qa_sprite* sprite,
                      int frame);
int sprite_draw_frame_part(packed_dib* dst, int x, int y, const packed_dib* strip, const qa_sprite* sprite,
                           int frame, int sx, int sy, int sw, int sh);
// Hit test on frame 0.
int sprite_alpha_at(const qa_sprite* sprite, int x, int y, int* alpha);
// The pixels of `window` (the screen when null) under a strip-sized rectangle at (x, y), negative
// coordinates centring it, with frame 0 drawn over them at (0, 0); null when the grab fails.
[[nodiscard]] packed_dib* sprite_grab_under(const qa_sprite* sprite, platform::gfx::Surface* window,
                                            const packed_dib* strip, int x, int y);

}  // namespace raster
