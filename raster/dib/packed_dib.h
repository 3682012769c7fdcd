#pragma once
// The one raster type of the whiteboard: a packed device-independent bitmap. Header, palette and
// bottom-up pixel rows share one block from the counted allocator, so a DIB is copied with one memory
// copy and written to a file as it stands. Every function is free and keeps no state besides the
// allocator's tallies; failure is a null pointer or a 0 result.
//
// Coordinates count y from the top; rows are stored bottom-up. Colours cross every interface as a
// COLORREF (0x00BBGGRR); a 24-bit pixel stores blue, green, red.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace raster {

using COLORREF = std::uint32_t;

constexpr COLORREF rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr std::uint8_t red_of(COLORREF c) {
    return std::uint8_t(c & 0xFF);
}
constexpr std::uint8_t green_of(COLORREF c) {
    return std::uint8_t((c >> 8) & 0xFF);
}
constexpr std::uint8_t blue_of(COLORREF c) {
    return std::uint8_t((c >> 16) & 0xFF);
}

// Inclusive left/top, exclusive right/bottom.
struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The first 40 bytes of every DIB block, laid out as the Windows BITMAPINFOHEADER so that the block can
// be stored in files unchanged. A pointer is a DIB when it is non-null and biSize is 40.
struct packed_dib {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(packed_dib) == 40);

constexpr std::uint32_t DIB_HEADER_SIZE = 40;
// Limits for sizes that arrive from files and callers: beyond them a creator gives null instead of
// computing a block size that cannot be allocated or that wraps.
constexpr std::int64_t DIB_MAX_SIDE_PX = 32767;
constexpr std::int64_t DIB_MAX_BLOCK_BYTES = std::int64_t(512) << 20;

// One memory budget for everything read from outside (picture files, bitmap records, skin items, sprite
// caches, document pages): twice the largest screen there is, 7680 x 4320, at 32 bits per pixel. A
// whiteboard shows nothing larger, so a file that states more is refused before anything is allocated.
constexpr std::int64_t READ_BUDGET_BYTES = std::int64_t(2) * 7680 * 4320 * 4;
// True when a w x h picture whose reading costs `bytes_per_pixel` bytes a pixel in all (the picture, its
// alpha, its 24-bit copy) fits the budget.
constexpr bool read_budget_fits(std::int64_t w, std::int64_t h, std::int64_t bytes_per_pixel) {
    return w > 0 && h > 0 && w <= DIB_MAX_SIDE_PX && h <= DIB_MAX_SIDE_PX &&
           (w * bytes_per_pixel + 3) * h <= READ_BUDGET_BYTES;
}
// What a reader's picture of `bits` per pixel costs a pixel once the loader has its 24-bit copy too.
constexpr std::int64_t read_cost_per_pixel(int bits) {
    return bits == 24 ? 3 : (bits + 7) / 8 + 3;
}

// ---- Counted allocator -------------------------------------------------------------------------
// Every block of the raster library and its callers' pixel buffers comes from this pair. Blocks are
// zero-filled. The tallies count live blocks and their usable heap size; tests use them to prove that
// no failure path leaves a block behind.
extern std::atomic<std::int64_t> g_dib_live_blocks;
extern std::atomic<std::int64_t> g_dib_live_bytes;

[[nodiscard]] void* dib_mem_alloc(std::size_t size);
void dib_mem_free(void* block);

// ---- Accessors (0 or null for anything that is not a DIB) --------------------------------------
int dib_width(const packed_dib* dib);
int dib_height(const packed_dib* dib);
int dib_bytes_per_pixel(const packed_dib* dib);
int dib_stride(const packed_dib* dib);
int dib_palette_bytes(const packed_dib* dib);
std::uint8_t* dib_bits(packed_dib* dib);
const std::uint8_t* dib_bits(const packed_dib* dib);
std::size_t dib_total_size(const packed_dib* dib);
constexpr int dib_stride_round(int n) {
    return (n + 3) & ~3;
}
// For 1- and 4-bit DIBs the address is the byte that holds the pixel.
std::uint8_t* dib_pixel_ptr(packed_dib* dib, int x, int y);
const std::uint8_t* dib_pixel_ptr(const packed_dib* dib, int x, int y);
// The same address in a separate rows buffer of the DIB's geometry (no header or palette in front).
std::uint8_t* dib_pixel_ptr_in(const packed_dib* dib, std::uint8_t* rows, int x, int y);
COLORREF dib_get_pixel(const packed_dib* dib, int x, int y);
// The palette entries (blue, green, red, 0); null for a 24-bit DIB without palette.
std::uint8_t* dib_palette(packed_dib* dib);

// ---- Creation and copies --------------------------------------------------------------------
[[nodiscard]] packed_dib* dib_create(int width, int height, bool is24, COLORREF fill);
// A 24-bit DIB whose row bytes, padding included, are left as they come: for a decoder that writes
// every one of them.
[[nodiscard]] packed_dib* dib_create_unfilled(int width, int height);
// An 8-bit DIB whose palette is `count` (clamped to 0..256) red, green, blue triplets.
[[nodiscard]] packed_dib* dib_create_palette(int width, int height, int count, const std::uint8_t* rgb);
// A copy of a buffer holding a packed DIB, after checking that the header describes exactly `length`
// bytes. Its input comes from documents, so every field is checked.
[[nodiscard]] packed_dib* Dib_FromBuf(const void* buffer, std::size_t length);
int dib_free(void* dib);
[[nodiscard]] packed_dib* dib_clone(const packed_dib* dib);
// Copies src over dst when both have the same depth, size and total size.
int dib_copy_same(packed_dib* dst, const packed_dib* src);

// ---- Filling, pasting, scaling ---------------------------------------------------------------
enum class Sampling { Nearest, Bilinear };

struct rgn_region;  // soft-edged area; see raster/region/region.h

int dib_fill(packed_dib* dib, COLORREF colour, const RECT* rect = nullptr);
// Without region: an unscaled clipped copy of the whole source at (x, y). With one (24-bit only): the
// source composited at (x, y) through the region's cells.
int dib_paste(packed_dib* dst, const packed_dib* src, int x, int y, const rgn_region* region = nullptr);
int dib_stretch_blit(packed_dib* dst, int dx, int dy, int dw, int dh, const packed_dib* src, int sx, int sy,
                     int sw, int sh, Sampling sampling);
void dib_sample_nearest(std::uint8_t* dst_pixel, const packed_dib* src, double x, double y);
void dib_sample_bilinear(std::uint8_t* dst_pixel, const packed_dib* src, double x, double y);
// count bytes of the four corners mixed: top = p00 + fx(p10 - p00), bottom = p01 + fx(p11 - p01),
// value = top + fy(bottom - top), at most 255, truncated.
void dib_bilerp_bytes(std::uint8_t* out, const std::uint8_t* p00, const std::uint8_t* p01,
                      const std::uint8_t* p10, const std::uint8_t* p11, int count, double fx, double fy);
int dib_resize_into(packed_dib* dst, const packed_dib* src, Sampling sampling);
int dib_tile(packed_dib* dst, const packed_dib* src);

// ---- Single pixels -------------------------------------------------------------------------
// An opacity within 0.01 of 1 counts as 1; others are limited to 0..1 (NaN counts as 0).
int dib_set_pixel(packed_dib* dib, int x, int y, COLORREF colour, float opacity, bool invert);
void dib_blend_pixel(std::uint8_t* pixel, COLORREF colour, float opacity);

}  // namespace raster
