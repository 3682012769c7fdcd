#pragma once
// The ".kqb" document file: every page with both layers. All numbers little-endian, no padding:
//
//   u16 magic 0x0121, i32 page width, i32 page height, i32 current index, i32 page count (1..10),
//   then per page: u32 shown, f32 opacity, a draw layer record, a back layer record.
//   draw layer: u16 kind (0 opaque, 1 with alpha), i32 width, i32 height, the 24-bit colour DIB as a
//               bitmap record; kind 1: the 8-bit alpha DIB as a bitmap record and the painted
//               rectangle (4 x i32); then u16 0xFFFF.
//   back layer: i32 width, i32 height, u16 has picture (1 = a 24-bit bitmap record follows).

#include <cstdint>
#include <cstdio>

#include "board/page/back_layer.h"
#include "board/page/draw_layer.h"
#include "board/page/kest_file_data.h"

namespace board {

constexpr std::uint16_t KQB_MAGIC = 0x0121;
constexpr std::uint16_t KQB_LAYER_END = 0xFFFF;

// The largest layer a document may hold: its stored page size. Layers may be smaller (the page is then
// re-centred with margins), never larger.
struct kqb_page_limit {
    std::int32_t width = std::int32_t(raster::DIB_MAX_SIDE_PX);
    std::int32_t height = std::int32_t(raster::DIB_MAX_SIDE_PX);
};
// What a page costs a pixel: the drawing layer's colour and alpha, and the background.
constexpr std::int64_t KQB_PAGE_BYTES_PER_PIXEL = 3 + 1 + 3;

int draw_layer_write(std::FILE* f, const draw_layer& layer);
[[nodiscard]] draw_layer_ptr draw_layer_read(std::FILE* f, kqb_page_limit limit = {});
int back_layer_write(std::FILE* f, const back_layer& layer);
[[nodiscard]] back_layer_ptr back_layer_read(std::FILE* f, kqb_page_limit limit = {});
[[nodiscard]] page_node_ptr page_node_read(std::FILE* f, kqb_page_limit limit = {});

// Reads a whole document from a stream into the list (the reader behind read_kqb, for files and
// fuzzing alike). 1 on success.
int kqb_read_stream(std::FILE* f, kest_file_data& list);
// Writes the whole document to a stream. 1 when every byte was written.
int kqb_write_stream(std::FILE* f, const kest_file_data& list);

}  // namespace board
