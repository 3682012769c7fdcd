// The presentation assistant's pictures: a 66 x 522 bar of eight bands (previous, menu, two tools, erase,
// desktop, pen or arrow, next) in a pen and an arrow version, and the 62 x 62 edge button for either
// edge. Plain shapes on a translucent rounded plate, edges smoothed by supersampling.

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int SAMPLES = 4;  // per axis

struct Rgba {
    double r, g, b, a;  // 0..1, straight alpha
};

using Inside = std::function<bool(double x, double y)>;

class Canvas {
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(static_cast<std::size_t>(w) * h, Rgba{0, 0, 0, 0}) {}

    // Source-over of a shape in one colour, coverage from the samples inside it.
    void fill(const Inside& inside, Rgba c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
        if (x1 < 0) x1 = m_w;
        if (y1 < 0) y1 = m_h;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < SAMPLES; ++sy)
                    for (int sx = 0; sx < SAMPLES; ++sx)
                        if (inside(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)) ++hits;
                if (!hits) continue;
                const double a = c.a * hits / (SAMPLES * SAMPLES);
                Rgba& d = m_px[static_cast<std::size_t>(y) * m_w + x];
                const double out = a + d.a * (1 - a);
                d.r = (c.r * a + d.r * d.a * (1 - a)) / out;
                d.g = (c.g * a + d.g * d.a * (1 - a)) / out;
                d.b = (c.b * a + d.b * d.a * (1 - a)) / out;
                d.a = out;
            }
    }

    bool save(const std::filesystem::path& file) const {
        FILE* f = std::fopen(file.string().c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        bool ok = png && info;
        std::vector<std::uint8_t> row(static_cast<std::size_t>(m_w) * 4);
        if (ok && setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, f);
            png_set_IHDR(png, info, m_w, m_h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < m_h; ++y) {
                for (int x = 0; x < m_w; ++x) {
                    const Rgba& p = m_px[static_cast<std::size_t>(y) * m_w + x];
                    std::uint8_t* o = &row[static_cast<std::size_t>(x) * 4];
                    o[0] = byte(p.r);
                    o[1] = byte(p.g);
                    o[2] = byte(p.b);
                    o[3] = byte(p.a);
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, info);
        } else {
            ok = false;
        }
        png_destroy_write_struct(&png, &info);
        return std::fclose(f) == 0 && ok;
    }

private:
    static std::uint8_t byte(double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
    int m_w, m_h;
    std::vector<Rgba> m_px;
};

Inside rounded_rect(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        const double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

Inside disc(double cx, double cy, double r) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Inside ring(double cx, double cy, double r, double width) {
    return [=](double x, double y) {
        const double d = std::hypot(x - cx, y - cy);
        return d <= r && d >= r - width;
    };
}

// A triangle pointing up (dir -1) or down (dir 1), or left (-2) or right (2), centred at (cx, cy).
Inside arrow_head(double cx, double cy, double size, int dir) {
    return [=](double x, double y) {
        double u = x - cx, v = y - cy;  // v runs along the arrow
        if (dir == -1 || dir == 1) {
            v = dir * v;
        } else {
            const double t = u;
            u = v;
            v = (dir / 2) * t;
        }
        // Apex at v = +size/2, base at v = -size/2.
        if (v > size / 2 || v < -size / 2) return false;
        return std::abs(u) <= (size / 2 - v) * 0.9;
    };
}

Inside rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// A thick segment from (ax, ay) to (bx, by).
Inside stroke(double ax, double ay, double bx, double by, double width) {
    return [=](double x, double y) {
        const double dx = bx - ax, dy = by - ay;
        const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(x - (ax + t * dx), y - (ay + t * dy)) <= width / 2;
    };
}

const Rgba PLATE{0.12, 0.16, 0.22, 0.85};
const Rgba DIVIDER{1, 1, 1, 0.18};
const Rgba GLYPH{1, 1, 1, 1};
const Rgba ACCENT{0.23, 0.60, 0.83, 1};

void bar(Canvas& c, bool pen_mode) {
    constexpr int W = 66, H = 522;
    c.fill(rounded_rect(1, 1, W - 1, H - 1, 12), PLATE);
    auto band_top = [](int k) { return H * k / 8; };
    for (int k = 1; k < 8; ++k) c.fill(rect(10, band_top(k) - 0.5, W - 10, band_top(k) + 0.5), DIVIDER);
    auto mid = [&](int k) { return (band_top(k) + band_top(k + 1)) / 2.0; };
    const double cx = W / 2.0;
    // 0 previous, 7 next
    c.fill(arrow_head(cx, mid(0), 26, -1), GLYPH);
    c.fill(arrow_head(cx, mid(7), 26, 1), GLYPH);
    // 1 menu: three lines
    for (int i = -1; i <= 1; ++i)
        c.fill(rect(cx - 13, mid(1) + i * 8 - 2, cx + 13, mid(1) + i * 8 + 2), GLYPH);
    // 2 first tool: a magnifier
    c.fill(ring(cx - 3, mid(2) - 3, 11, 4), GLYPH);
    c.fill(stroke(cx + 5, mid(2) + 5, cx + 13, mid(2) + 13, 5), GLYPH);
    // 3 spotlight: a bright disc in a ring
    c.fill(ring(cx, mid(3), 15, 3), GLYPH);
    c.fill(disc(cx, mid(3), 7), Rgba{1, 0.85, 0.3, 1});
    // 4 erase: a tilted block
    c.fill(stroke(cx - 9, mid(4) + 9, cx + 9, mid(4) - 9, 12), GLYPH);
    c.fill(stroke(cx - 9, mid(4) + 9, cx - 3, mid(4) + 3, 12), Rgba{0.9, 0.45, 0.45, 1});
    // 5 desktop: a screen on a stand
    c.fill(rect(cx - 15, mid(5) - 12, cx + 15, mid(5) + 6), GLYPH);
    c.fill(rect(cx - 12, mid(5) - 9, cx + 12, mid(5) + 3), PLATE);
    c.fill(rect(cx - 2, mid(5) + 6, cx + 2, mid(5) + 11), GLYPH);
    c.fill(rect(cx - 8, mid(5) + 11, cx + 8, mid(5) + 14), GLYPH);
    // 6 the mode the bar switches to: a pen in pen mode, an arrow pointer in arrow mode
    c.fill(rounded_rect(8, band_top(6) + 6, W - 8, band_top(7) - 6, 8), ACCENT);
    if (pen_mode) {
        c.fill(stroke(cx - 9, mid(6) + 11, cx + 10, mid(6) - 10, 7), GLYPH);
        c.fill(disc(cx - 11, mid(6) + 13, 2.5), GLYPH);
    } else {
        const double ax = cx - 8, ay = mid(6) - 14;
        c.fill(
            [=](double x, double y) {
                const double u = x - ax, v = y - ay;
                return u >= 0 && v >= 0 && v <= 24 && u <= v * 0.62;
            },
            GLYPH);
        c.fill(stroke(ax + 6, ay + 16, ax + 12, ay + 28, 5), GLYPH);
    }
}

void edge_button(Canvas& c, bool points_left) {
    constexpr double S = 62;
    c.fill(disc(S / 2, S / 2, S / 2 - 1), PLATE);
    c.fill(ring(S / 2, S / 2, S / 2 - 1, 2.5), ACCENT);
    const double head = points_left ? S / 2 - 7 : S / 2 + 7;
    c.fill(arrow_head(head, S / 2, 22, points_left ? -2 : 2), GLYPH);
    const double base = points_left ? head + 10 : head - 10;
    c.fill(rect(points_left ? base : S / 2 - 17, S / 2 - 4, points_left ? S / 2 + 17 : base, S / 2 + 4),
           GLYPH);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assistantpics <res folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    struct Picture {
        const char* name;
        int w, h;
        std::function<void(Canvas&)> draw;
    };
    const Picture pictures[] = {
        {"ppt_tool-pen.png", 66, 522, [](Canvas& c) { bar(c, true); }},
        {"ppt_tool-mouse.png", 66, 522, [](Canvas& c) { bar(c, false); }},
        {"ppt_leftdirection_l.png", 62, 62, [](Canvas& c) { edge_button(c, true); }},
        {"ppt_rightdirection_r.png", 62, 62, [](Canvas& c) { edge_button(c, false); }},
    };
    for (const Picture& p : pictures) {
        Canvas c(p.w, p.h);
        p.draw(c);
        if (!c.save(out / p.name)) {
            std::fprintf(stderr, "assistantpics: cannot write %s\n", (out / p.name).string().c_str());
            return 1;
        }
    }
    return 0;
}
