// Today's ellipse and polygon fills, pinned byte for byte: the region each builder makes (box, cells,
// cell list in order), the destination after filling it through dib_composite, and after drawing its
// rim on top. The shapes include ones cut by the destination's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "raster/composite/composite.h"
#include "raster/draw/geometry.h"
#include "raster/region/region.h"
#include "raster/tests/pixel_hash.h"

namespace raster {
namespace {

// The destination size, also given to dib_composite as its last two arguments. Some shapes are
// chosen to pass it: the ellipse at (500, 320) with radii 60 and 45 reaches x = 560 and y = 365.
constexpr int W = 520, H = 340;

// One hash per stage of paint, in the order they are taken. The defaulted comparison lets
// EXPECT_EQ check all three at once.
struct Hashes {
    std::uint64_t region, fill, rim;
    bool operator==(const Hashes&) const = default;
};

// Prints in the form of a table entry, so a failed row can be compared with its source. The stream
// stays in hex afterwards, which is why the messages below write std::dec before their decimal
// numbers.
std::ostream& operator<<(std::ostream& os, const Hashes& h) {
    return os << std::hex << "{0x" << h.region << "ull, 0x" << h.fill << "ull, 0x" << h.rim << "ull}";
}

// Fills the region into a patterned destination at the opacity, then draws its rim.
Hashes paint(rgn_region* r, float opacity) {
    Hashes out{};
    // A null region gives three zeros. No table row expects zeros, so a builder that returns null
    // shows up as a mismatch and not as a crash.
    if (r == nullptr) return out;
    testing::pixel_hash region;
    region.add_region(r);
    out.region = region.value();
    packed_dib* d = dib_create(W, H, true, 0xFFFFFF);
    // Each channel follows its own formula and wraps at 256, so neighbouring pixels differ and a
    // blend that is shifted or reads the wrong pixel changes the hash. At (60, 0) the first
    // channel is 300, stored as 44.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            dib_set_pixel(d, x, y, rgb(std::uint8_t(x * 5 + y), std::uint8_t(y * 3), std::uint8_t(x ^ y)), 1,
                          false);
    dib_composite(d, nullptr, r, 0, 0, 0, 0, nullptr, 0, 0, rgb(20, 60, 200), opacity, W, H);
    testing::pixel_hash fill;
    fill.add_dib(d);
    out.fill = fill.value();
    // The rim goes onto the already filled destination, so the third hash depends on the second
    // stage too. In the two ellipse rows with opacity 1 the rim changes nothing and both hashes
    // are equal; for the star with opacity 1 they differ.
    rgn_draw_cells(d, r, rgb(20, 60, 200), opacity, false);
    testing::pixel_hash rim;
    rim.add_dib(d);
    out.rim = rim.value();
    dib_free(d);
    // paint owns the region it is given, so callers pass a builder's result straight in and must
    // not use it again.
    rgn_free(r);
    return out;
}

TEST(RegionPixels, EllipsesKeepTheirPixels) {
    struct Case {
        int cx, cy, rx, ry;
        float opacity;
        Hashes expected;
    };
    // The first hash covers the box position as well as the cells, so moving a centre changes it
    // even where the shape stays the same. The opacity affects only the second and third.
    const Case cases[] = {
        {260, 170, 200, 130, 0.8f, {0xe5d611f96f5043f3ull, 0xcd24dd325ba31fe0ull, 0x9e1327ee20c4eabbull}},
        {260, 170, 130, 160, 1.0f, {0x74edbb942301d1d7ull, 0x883872c49e0f8947ull, 0x883872c49e0f8947ull}},
        {40, 30, 37, 25, 0.5f, {0xd142fb93e3507ce5ull, 0xa905f759bc87fcbull, 0x3cee45aca23585b5ull}},
        {500, 320, 60, 45, 0.8f, {0x9924c224ec135b82ull, 0x3ea01dcc5372c0a5ull, 0xf0180a6bffd1acb4ull}},
        {100, 100, 10, 6, 0.8f, {0xdc1b86fe5b41636bull, 0xcf7c367e0d74e3a1ull, 0xe2aee7a6a617dae4ull}},
        {100, 100, 6, 10, 1.0f, {0x7c9fc131a55596e3ull, 0xbd193ab4d3d3a13ull, 0xbd193ab4d3d3a13ull}},
        {200, 200, 51, 50, 0.3f, {0x5a2811da84cd806eull, 0xeeee6641ff76d9a0ull, 0x2c4d03189e1bc5cdull}},
        {300, 100, 3, 2, 0.8f, {0x8b578a09615ef135ull, 0x26b0a812961a2583ull, 0x1abcc8b040647dbbull}},
        {300, 200, 40, 40, 0.8f, {0x13df9e10e4ba4578ull, 0x998f873ea854f9d7ull, 0x37d8331ff13ae24dull}},
        {150, 250, 30, 12, 0.8f, {0x1f19bb904d446af3ull, 0x77506940e4f8c123ull, 0xa843c20685c81ab3ull}},
        {-20, 170, 90, 70, 0.8f, {0x66923ed66f0668e2ull, 0x372e19e65dc7d5f1ull, 0xaf5633d738b3fab3ull}},
    };
    for (const Case& c : cases) {
        const Hashes got = paint(rgn_ellipse(c.cx, c.cy, c.rx, c.ry), c.opacity);
        EXPECT_EQ(got, c.expected) << "{" << std::dec << c.cx << ", " << c.cy << ", " << c.rx << ", " << c.ry
                                   << ", " << c.opacity << "f, " << got << "},";
    }
}

// The soft ellipse by its definition: the whole circle of radius max(rx, ry) built, then every
// non-empty cell copied to its scaled position in row order, and its cell list mapped the same way.
rgn_region* ellipse_from_circle(int cx, int cy, int rx, int ry) {
    // Scaling by the larger radius makes one factor exactly 1 and the other at most 1, so the
    // circle is only ever shrunk. For radii 10 and 5, g is 10 and fy is 0.5.
    const int g = std::max(rx, ry);
    rgn_region* region = rgn_alloc(2 * rx + 1, 2 * ry + 1, cx - rx, cy - ry);
    rgn_region* circle = rgn_circle(0, 0, g);
    const float fx = float(rx) / float(g), fy = float(ry) / float(g);
    // Index g, the circle's centre, lands on rx, and the ends 0 and 2g land on 0 and 2 * rx.
    auto map_x = [&](int i) { return geo_round(float(rx) + fx * float(i - g)); };
    auto map_y = [&](int j) { return geo_round(float(ry) + fy * float(j - g)); };
    for (int j = 0; j < circle->height; ++j) {
        const int ty = map_y(j);
        if (ty < 0 || ty >= region->height) continue;
        for (int i = 0; i < circle->width; ++i) {
            const int tx = map_x(i);
            const rgn_cell_word w =
                circle->cells[std::size_t(j) * std::size_t(circle->width) + std::size_t(i)];
            // Several circle cells can land on one target when an axis shrinks. Skipping zero
            // words keeps an empty cell from erasing a filled one; among filled cells the last in
            // row order wins, so the loop order is part of the definition.
            if (tx >= 0 && tx < region->width && w != 0)
                region->cells[std::size_t(ty) * std::size_t(region->width) + std::size_t(tx)] = w;
        }
    }
    // The collector is bound to the region by reset, takes the mapped entries in the circle's list
    // order, and hands them over in commit.
    rgn_border_cal collector;
    collector.reset(region);
    for (int n = 0; n < circle->cell_count; ++n)
        collector.add_box(map_x(circle->cell_list[n].x), map_y(circle->cell_list[n].y),
                          circle->cell_list[n].word);
    collector.commit();
    rgn_free(circle);
    return region;
}

TEST(RegionPixels, SoftEllipseIsTheCircleResampled) {
    // The centre rx - 5 keeps the box's left edge at -5 in every case. Equal radii are skipped, so
    // one axis is always really scaled.
    for (int rx = 1; rx <= 70; rx += 3) {
        for (int ry = 1; ry <= 70; ry += 2) {
            if (rx == ry) continue;
            rgn_region* got = rgn_ellipse_aa(rx - 5, 13, rx, ry);
            rgn_region* want = ellipse_from_circle(rx - 5, 13, rx, ry);
            ASSERT_NE(got, nullptr);
            testing::pixel_hash a, b;
            a.add_region(got);
            b.add_region(want);
            EXPECT_EQ(a.value(), b.value()) << rx << " x " << ry;
            EXPECT_EQ(got->cell_count, want->cell_count) << rx << " x " << ry;
            rgn_free(got);
            rgn_free(want);
        }
    }
    // Large radii, where the scaled columns come closest to skipping one.
    for (const auto& [rx, ry] : {std::pair{1000, 999}, std::pair{999, 1000}, std::pair{777, 1201}}) {
        rgn_region* got = rgn_ellipse_aa(0, 0, rx, ry);
        rgn_region* want = ellipse_from_circle(0, 0, rx, ry);
        testing::pixel_hash a, b;
        a.add_region(got);
        b.add_region(want);
        EXPECT_EQ(a.value(), b.value()) << rx << " x " << ry;
        rgn_free(got);
        rgn_free(want);
    }
}

// Places n points around the centre, even ones at the outer radius and odd ones near the inner
// radius with a sine wobble. Coordinates are cut toward zero by int. With outer 160 and inner 125,
// point 0 is 160 to the right of the centre and point 1 has a radius of about 135.
std::vector<dib_point> star(int cx, int cy, int n, double outer, double inner) {
    std::vector<dib_point> p;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * 3.14159265358979 / n;
        const double r = (i % 2 == 0) ? outer : inner + 0.1 * outer * std::sin(i * 0.7);
        p.push_back({int(cx + r * std::cos(a)), int(cy + r * std::sin(a))});
    }
    return p;
}

TEST(RegionPixels, PolygonsKeepTheirPixels) {
    struct Case {
        std::vector<dib_point> points;
        float opacity;
        Hashes expected;
    };
    // The first two rows share one star, so their region hashes must be equal and only the painted
    // ones differ. The bow tie crosses itself, the four-sided shape from (-40, 100) leaves the
    // destination on all four sides, and the last star passes the top and right edges.
    const Case cases[] = {
        {star(260, 170, 200, 160, 125),
         0.8f,
         {0x685205cfa8270292ull, 0x3f1edffd6cb7161cull, 0x6640dc840b818ef6ull}},
        {star(260, 170, 200, 160, 125),
         1.0f,
         {0x685205cfa8270292ull, 0xbda31236f5d716dull, 0x20db2771df93bc81ull}},
        {{{10, 10}, {300, 40}, {120, 250}},
         0.8f,
         {0x2a4c9239d24e82b4ull, 0x9d7b8b57fb87082dull, 0x6e123ef514655154ull}},
        {{{50, 50}, {250, 50}, {250, 200}, {50, 200}},
         0.6f,
         {0x5a18b79d81c04370ull, 0x7b44117531e03d2bull, 0xa28241486fdbb8d8ull}},
        {{{50, 50}, {250, 50}, {150, 120}, {250, 200}, {50, 200}, {100, 120}},
         0.8f,
         {0x814bdc1db875048dull, 0xedeb947d8e655dfdull, 0x1affa3ca1203034bull}},
        {{{20, 20}, {300, 300}, {300, 20}, {20, 300}},
         0.8f,
         {0x34ab7ff23ad60b0eull, 0x84a80846a1f3a0abull, 0xe0475a3f530ab8f6ull}},
        {{{-40, 100}, {200, -30}, {560, 200}, {250, 380}},
         0.8f,
         {0x545a1703390c4ff8ull, 0x728b85a1dfe3aad1ull, 0x8e21f4770b31eeeaull}},
        {star(480, 60, 40, 90, 40),
         0.7f,
         {0x609f62f666a93bd6ull, 0x35623ea62d074092ull, 0x3fab9872eab20895ull}},
    };
    // Point lists are too long to print, so a failure names its row by this counter.
    int n = 0;
    for (const Case& c : cases) {
        const Hashes got = paint(rgn_from_polygon(c.points.data(), int(c.points.size())), c.opacity);
        EXPECT_EQ(got, c.expected) << "case " << std::dec << n << ": " << got;
        ++n;
    }
}

}  // namespace
}  // namespace raster
