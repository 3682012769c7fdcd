#pragma once
// Whole-DIB compositing: a source picture or a plain colour laid into a destination through an
// optional 8-bit mask, an opacity, a colour key or a region. Pixels are 24-bit; masks 8-bit DIBs.
// In every job a null source stands for the destination itself at sx = dx, sy = dy, and whenever the
// source is the destination the job's colour is painted instead of source pixels.

#include "raster/dib/packed_dib.h"
#include "raster/region/region.h"

namespace raster {

struct dib_mask_job {
    packed_dib* dst = nullptr;
    int dx = 0, dy = 0;
    const packed_dib* src = nullptr;
    int sx = 0, sy = 0;
    const packed_dib* mask = nullptr;  // null: fully on
    int mx = 0, my = 0;
    COLORREF colour = 0;
    int width = 0, height = 0;
};

// A masked job at an opacity.
struct dib_alpha_job : dib_mask_job {
    float opacity = 1.0f;
};

struct dib_color_job {
    packed_dib* dst = nullptr;
    int dx = 0, dy = 0;
    const packed_dib* src = nullptr;
    int sx = 0, sy = 0;
    int invert = 0;
    int key = 0;
    int key_from_source = 0;
    COLORREF key_colour = 0;
    int key_tolerance = 0;  // low byte used
    COLORREF colour = 0;
    float opacity = 1.0f;
    int width = 0, height = 0;
};

// The single entry: picks the compositor from what is given (see the jobs above). 0 for a null
// destination or nothing covered.
int dib_composite(packed_dib* dst, const packed_dib* src, const rgn_region* region, int dx, int dy, int sx,
                  int sy, const packed_dib* mask, int mx, int my, COLORREF colour, float opacity, int width,
                  int height);
// m = 0 leaves the pixel, 255 copies, otherwise old + trunc(m (src - old) / 256).
int dib_composite_masked(const dib_mask_job& job, const rgn_region* region);
// a = trunc(opacity x m); 0 leaves, 255 copies, otherwise old + trunc((src - old) a / 256).
int dib_composite_alpha(const dib_alpha_job& job, const rgn_region* region);
int dib_composite_colorkey(const dib_color_job& job, const rgn_region* region);

}  // namespace raster
