#pragma once
// The tip store of a brush: the greyscale tips that are stamped, the work tip of the current stamp and
// the tone tables that reshape a sub-pixel tip by pressure. Built from the brush data folder when the
// data is there, computed otherwise. Every block is a counted allocation.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/brush/brush_kinds.h"
#include "raster/dib/packed_dib.h"

namespace board {

constexpr int BRUSH_MAX_TIPS = 100;
constexpr int BRUSH_TONE_ROWS = 512;
constexpr int BRUSH_TONE_ROW_BYTES = 512;
// The work tip is followed by this many bytes of 0, so that its rows can be read 16 bytes at a time.
constexpr int BRUSH_WORK_PADDING = 16;

struct counted_free {
    void operator()(void* block) const { raster::dib_mem_free(block); }
};
using counted_bytes = std::unique_ptr<std::uint8_t[], counted_free>;
[[nodiscard]] counted_bytes counted_bytes_alloc(std::size_t size);

// The pseudo-random choices of tips and tone tables; a brush build seeds it from the tick count.
class brush_random {
public:
    void seed(std::uint32_t s) { m_state = s; }
    // 0..32767
    int next() {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state = 1;
};

// Tests and benchmarks fix the seed of every later build; nullopt goes back to the tick count.
void brush_set_fixed_seed(std::optional<std::uint32_t> seed);
std::uint32_t brush_next_seed();

struct brush_tip_store {
    brush_tip_mode mode = brush_tip_mode::SubPixel;
    std::int32_t side = 0;
    int count = 0;  // tips allocated
    std::array<counted_bytes, BRUSH_MAX_TIPS> tips;
    counted_bytes work;
    counted_bytes tones;  // BRUSH_TONE_ROWS rows: table A (256 bytes), then table B (256 bytes)
    brush_random random;

    std::uint8_t* tip(int i) const { return tips[std::size_t(i)].get(); }
    std::uint8_t* tone_row(int r) const { return tones.get() + std::size_t(r) * BRUSH_TONE_ROW_BYTES; }
};

int brush_alloc_tips(brush_tip_store& store, brush_tip_mode mode, int side);
void brush_free_tips(brush_tip_store& store);
int brush_copy_tips(brush_tip_store& target, const brush_tip_store& source);

// The data folder ends with '/'; an empty folder means no brush data. 1, or 0 when allocation fails.
int brush_make_tips(brush_tip_store& store, const std::string& folder, int side, int kind);
// Prepares the work tip of a stamp at (x, y) with flow 0..1.
int brush_select_tip(int kind, double x, double y, double flow, brush_tip_store& store);
// The same in two steps: which tip and tone row a stamp takes, from its place and flow alone (so that
// stamps can be chosen ahead), then the work tip made from them. A null tip makes nothing (0).
struct brush_tip_choice {
    const std::uint8_t* tip = nullptr;
    const std::uint8_t* tones = nullptr;  // the tone row of a sub-pixel tip
    double flow = 0;
};
brush_tip_choice brush_choose_tip(double x, double y, double flow, const brush_tip_store& store);
int brush_make_work_tip(int kind, const brush_tip_choice& choice, brush_tip_store& store);

// Pieces of the build, also used by the data generator and the fuzz target.
void brush_make_tone_row(int kind, int row, brush_random& random, std::uint8_t* out);
void brush_make_computed_tips(brush_tip_store& store, int kind);
// The coverage byte of a pixel of an image file (rows from the top): the first byte of the pixel for
// 8 bits and more, the palette colour's blue for 1 and 4 bits; 0 outside the image.
std::uint8_t brush_image_coverage(const raster::packed_dib* image, int x, int y);
// Rows of the image become tone rows; rows beyond the image stay as they are. 1 when used.
int brush_tones_from_image(brush_tip_store& store, const raster::packed_dib* image);
// A 10 x 10 grid of side x side tiles fills the 100 tips; 0 (tips untouched) when the image is too small.
int brush_tips_from_sheet(brush_tip_store& store, const raster::packed_dib* image);
// One ladder image centred into tip t.
void brush_tip_from_image(brush_tip_store& store, int t, const raster::packed_dib* image);

// Loads an image of the brush data folder: the package entry `name` of package "<folder><code>", then
// the file "<folder>bmp/<name>". Null when neither exists or can be read. Free with dib_free.
[[nodiscard]] raster::packed_dib* brush_load_image(const std::string& folder, const char* code,
                                                   const std::string& name);

}  // namespace board
