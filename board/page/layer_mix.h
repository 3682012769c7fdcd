#pragma once
// The per-pixel mixes of layers that carry their own 8-bit alpha, and the layer compositors.
// FIXME: these follow the raster library's compositing rules; move the layer code onto its painters
// and compositors once that part of the library exists, and drop this file.

#include <cstdint>

#include "raster/dib/packed_dib.h"

namespace board {

// The pixel after a change: what a thumbnail is updated from.
struct layer_change {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

// "Over" mix at opacity g of colour C onto a pixel with alpha a (or without alpha: a plain mix).
layer_change mix_over(std::uint8_t* bgr, std::uint8_t* alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      float opacity);
// Colour written exactly; alpha = trunc(opacity x 255).
layer_change mix_set(std::uint8_t* bgr, std::uint8_t* alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     float opacity);
// Alpha lowered by the opacity; a cleared pixel becomes white. Without alpha: a move toward white.
layer_change mix_erase(std::uint8_t* bgr, std::uint8_t* alpha, float opacity);

// dst (within rect) = colour through mask x opacity: a = trunc(opacity x m); old + trunc((src - old) a /
// 256).
void composite_alpha(raster::packed_dib* dst, const raster::packed_dib* colour,
                     const raster::packed_dib* mask, const raster::RECT& rect, float opacity);
// dst (within rect) = old + trunc((new - old) x opacity), or a plain copy at opacity 1.
void composite_opacity(raster::packed_dib* dst, const raster::packed_dib* colour, const raster::RECT& rect,
                       float opacity);

inline bool near_one(float opacity) {
    return opacity - 1.0f <= 0.01f && 1.0f - opacity <= 0.01f;
}

}  // namespace board
