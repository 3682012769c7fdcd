#include "tools/brushdata/brush_data.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "board/brush/brush_kinds.h"
#include "board/brush/brush_tips.h"
#include "raster/formats/image_files.h"

namespace brushdata {
namespace {

constexpr double PI = 3.14159265358979;

// A small fixed generator, so that the data never depends on the C library.
class lcg {
public:
    explicit lcg(std::uint32_t seed) : m_state(seed) {}
    double unit() {
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 24);
    }

private:
    std::uint32_t m_state;
};

raster::packed_dib* grey_image(int w, int h) {
    std::uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = std::uint8_t(i);
    return raster::dib_create_palette(w, h, 256, palette);
}

void put(raster::packed_dib* dib, int x, int y, double v) {
    std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y);
    if (p) *p = std::uint8_t(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

// Value noise on a lattice of `cells` per side that wraps, so the tile is seamless.
class periodic_noise {
public:
    periodic_noise(int cells, std::uint32_t seed) : m_cells(cells), m_values(std::size_t(cells) * cells) {
        lcg random(seed);
        for (double& v : m_values) v = random.unit();
    }
    double at(double u, double v) const {  // u, v in cells
        const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
        const double fx = u - x0, fy = v - y0;
        const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
        const double a = value(x0, y0), b = value(x0 + 1, y0), c = value(x0, y0 + 1),
                     d = value(x0 + 1, y0 + 1);
        return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
    }

private:
    double value(int x, int y) const {
        x = ((x % m_cells) + m_cells) % m_cells;
        y = ((y % m_cells) + m_cells) % m_cells;
        return m_values[std::size_t(y) * std::size_t(m_cells) + std::size_t(x)];
    }
    int m_cells;
    std::vector<double> m_values;
};

// Watercolour: a round wash with a ragged, slightly darker edge.
double ladder_wash(int n, int x, int y, lcg& random) {
    const double r = n / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r;
    const double d = std::sqrt(dx * dx + dy * dy) / r;
    const double edge = 0.92 + 0.08 * random.unit();
    if (d > edge) return 0;
    const double rim = d > edge - 0.2 ? 230 : 180;
    return rim + 25 * random.unit();
}

// Bristles: a round brush made of a few streaks of hair, stronger in the middle.
double ladder_bristle(int n, int x, int y) {
    const double r = n / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r;
    const double d = std::sqrt(dx * dx + dy * dy) / r;
    if (d > 1) return 0;
    const double hairs = 0.55 + 0.45 * std::cos((dx + 0.35 * dy) / std::max(1.0, r / 5) * PI);
    return 255 * (1 - d * d) * hairs + 30 * (1 - d);
}

// Calligraphy: a flat nib held at 45 degrees, three times as long as wide.
double ladder_nib(int n, int x, int y) {
    const double r = n / 2.0, dx = x + 0.5 - r, dy = y + 0.5 - r;
    const double u = (dx + dy) / std::sqrt(2.0), v = (dx - dy) / std::sqrt(2.0);
    const double e = (u * u) / (r * r) + (v * v) / (r * r / 9);
    if (e > 1) return 0;
    return e > 0.7 ? 255 * (1 - e) / 0.3 : 255;
}

}  // namespace

int ladder_max(int kind) {
    switch (kind) {
        case 5:
            return 36;  // pen kind 4: sizes up to 36, side = size
        case 6:
            return 80;  // pen kind 5: sizes up to 40, side = 2 x size
        case 11:
            return 64;  // pen kind 10: sizes up to 32, side = 2 x size
        default:
            return 0;
    }
}

raster::packed_dib* make_ladder(int kind, int n) {
    if (n < 1 || (kind != 5 && kind != 6 && kind != 11)) return nullptr;
    raster::packed_dib* dib = grey_image(n, n);
    if (!dib) return nullptr;
    lcg random(std::uint32_t(kind * 1000 + n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double v = 0;
            if (n <= 2)
                v = 255;  // the smallest rung is a solid dot
            else if (kind == 5)
                v = ladder_wash(n, x, y, random);
            else if (kind == 6)
                v = ladder_bristle(n, x, y);
            else
                v = ladder_nib(n, x, y);
            put(dib, x, y, v);
        }
    return dib;
}

raster::packed_dib* make_tip_sheet(int kind, int side) {
    const board::brush_kind_params* params = board::brush_kind_info(kind);
    if (!params || params->tip_mode != board::brush_tip_mode::SubPixel || side < 1 || side > 256)
        return nullptr;
    board::brush_tip_store store;
    if (!board::brush_alloc_tips(store, board::brush_tip_mode::SubPixel, side)) return nullptr;
    board::brush_make_computed_tips(store, kind);
    raster::packed_dib* dib = grey_image(10 * side, 10 * side);
    if (!dib) return nullptr;
    for (int n = 0; n < 10; ++n)
        for (int m = 0; m < 10; ++m) {
            const std::uint8_t* tip = store.tip(m + 10 * n);
            for (int i = 0; i < side; ++i)
                for (int j = 0; j < side; ++j) put(dib, m * side + j, n * side + i, tip[i * side + j]);
        }
    return dib;
}

raster::packed_dib* make_texture(int n) {
    if (n < 1 || n > 4) return nullptr;
    constexpr int SIDE = 128;
    raster::packed_dib* dib = grey_image(SIDE, SIDE);
    if (!dib) return nullptr;
    const periodic_noise coarse(8, std::uint32_t(101 * n)), fine(32, std::uint32_t(7 * n + 3));
    lcg grain(std::uint32_t(n * 977));
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const double u = double(x) / SIDE, v = double(y) / SIDE;
            double value = 0;
            switch (n) {
                case 1:  // canvas weave
                    value = 190 + 40 * std::sin(u * 2 * PI * 32) * std::sin(v * 2 * PI * 32) +
                            25 * fine.at(u * 32, v * 32);
                    break;
                case 2:  // rough bristle paper
                    value = 150 + 80 * coarse.at(u * 8, v * 8) + 25 * fine.at(u * 32, v * 32);
                    break;
                case 3:  // pencil grain: mostly paper tooth with pale pits
                    value = 140 + 90 * fine.at(u * 32, v * 32) + 25 * (grain.unit() - 0.5);
                    break;
                default:  // watercolour paper: soft clouds
                    value = 175 + 60 * coarse.at(u * 8, v * 8) + 20 * fine.at(u * 32, v * 32);
                    break;
            }
            put(dib, x, y, value);
        }
    return dib;
}

int write_all(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path ladders = fs::path(root) / "GLIB" / "penpat" / "bmp";
    const fs::path textures = fs::path(root) / "GLIB" / "tex" / "file";
    fs::create_directories(ladders, error);
    fs::create_directories(textures, error);
    for (int kind : {5, 6, 11}) {
        for (int n = 2; n <= ladder_max(kind); n += 2) {
            raster::packed_dib* dib = make_ladder(kind, n);
            const std::string path =
                (ladders / (std::string(board::brush_kind_code(kind)) + std::to_string(n) + ".bmp")).string();
            const int ok = dib && raster::img_write_bmp(path.c_str(), dib);
            raster::dib_free(dib);
            if (!ok) return 0;
        }
    }
    // Pen kind 0 (brush kind 1) reaches sizes up to 16, pen kind 1 (brush kind 2) up to 12.
    for (const auto& [kind, largest] : {std::pair{1, 16}, std::pair{2, 12}}) {
        for (int side = 12; side <= largest; side += 2) {
            raster::packed_dib* dib = make_tip_sheet(kind, side);
            const std::string path =
                (ladders / (std::string(board::brush_kind_code(kind)) + "$" + std::to_string(side) + ".bmp"))
                    .string();
            const int ok = dib && raster::img_write_bmp(path.c_str(), dib);
            raster::dib_free(dib);
            if (!ok) return 0;
        }
    }
    for (int n = 1; n <= 4; ++n) {
        raster::packed_dib* dib = make_texture(n);
        const std::string path = (textures / ("tex" + std::to_string(n) + ".bmp")).string();
        const int ok = dib && raster::img_write_bmp(path.c_str(), dib);
        raster::dib_free(dib);
        if (!ok) return 0;
    }
    return 1;
}

}  // namespace brushdata
