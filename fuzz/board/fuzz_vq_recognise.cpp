// Random strokes through both recognition orders: every stroke must finish, with no undefined
// arithmetic, whatever its points.
#include <cstdint>
#include <cstring>

#include "board/recognise/vq_recognise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the coordinate width: small deltas like a hand, or any 32-bit value.
    const bool wide = data[0] & 1;
    const bool forced = data[0] & 2;
    board::vq_data stroke;
    board::vq_rdata eraser;
    std::int32_t x = 500, y = 500;
    std::size_t i = 1;
    while (i + (wide ? 8 : 2) <= size) {
        if (wide) {
            std::memcpy(&x, data + i, 4);
            std::memcpy(&y, data + i + 4, 4);
            i += 8;
        } else {
            x += static_cast<std::int8_t>(data[i]);
            y += static_cast<std::int8_t>(data[i + 1]);
            i += 2;
        }
        const auto spacing = forced ? board::vq_spacing::Forced : board::vq_spacing::Checked;
        stroke.add_point(x, y, spacing);
        eraser.add_point(x, y, spacing);
    }
    const board::vq_shape shape = board::vq_recognise(stroke);
    (void)shape.arc.outline();
    (void)shape.ellipse.outline();
    (void)board::vq_recognise_eraser(eraser);
    return 0;
}
