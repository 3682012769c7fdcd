// Brush data and paper textures from outside: any bytes read as a BMP must fill tone tables, tip
// sheets, ladder tips and paper lookups within their blocks, never beyond.
#include <cstdint>
#include <cstdio>

#include "board/brush/brush_engine.h"
#include "raster/formats/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::FILE* f = std::tmpfile();
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::rewind(f);
    raster::packed_dib* image = raster::img_read_bmp(f);
    std::fclose(f);
    if (!image) return 0;

    const int side = data[0] % 24 + 1;
    board::brush_tip_store sheet;
    if (board::brush_alloc_tips(sheet, board::brush_tip_mode::SubPixel, side)) {
        board::brush_tones_from_image(sheet, image);
        board::brush_tips_from_sheet(sheet, image);
        board::brush_select_tip(1, 0.55, 0.35, 0.7, sheet);
    }
    board::brush_tip_store ladder;
    if (board::brush_alloc_tips(ladder, board::brush_tip_mode::Ladder, side))
        for (int t = 0; t < ladder.count; ++t) board::brush_tip_from_image(ladder, t, image);

    board::brush_context brush;
    board::draw_layer_ptr layer = board::draw_layer_new(24, 16, 8, 6);
    if (layer && board::brush_build(2, brush, 0, 4, "")) {
        board::brush_begin_stroke(layer.get(), brush, -3, 2, 1, 0);
        board::brush_continue_stroke(layer.get(), brush, nullptr, 27, 14, 1, 1, 0, image, 0, nullptr);
        board::brush_end_stroke(brush);
    }
    for (int y = -2; y < 3; ++y) board::brush_paper_factor(image, 1 << 30, y);
    raster::dib_free(image);
    return 0;
}
