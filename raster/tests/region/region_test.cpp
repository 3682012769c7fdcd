/*
 * Checks regions from the single packed cell word up to painted pixels: packing, lookups, the
 * builders for polygons, curves, ellipses and sectors, the operations that change cells in place,
 * and plotting into small DIBs. Expected values are either worked out by hand or come from an
 * independent calculation, such as the even-odd rule for polygons. Cells are written by index, row
 * * width + column within the box, but read back through cell_at in destination coordinates, so
 * the box origin is tested along the way. Regions are held in RegionPtr, and tests that count live
 * blocks release their regions before they look at the count.
 */
#include "raster/region/region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "raster/draw/draw.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::Tally;

// Lets unique_ptr release a region through rgn_free. The deleter is not run for a null pointer, so
// a builder's null result can be wrapped and tested as it is.
struct RegionDeleter {
    void operator()(rgn_region* r) const { rgn_free(r); }
};
using RegionPtr = std::unique_ptr<rgn_region, RegionDeleter>;

// Gives 0 both for an empty cell and for a point outside the box. The result of rgn_cell_at has to
// be checked, because outside the box it returns 0 while the word it writes is RGN_INSIDE.
rgn_cell_word cell_at(const rgn_region* r, int x, int y) {
    rgn_cell_word w = 0;
    return rgn_cell_at(r, x, y, &w) ? w : 0;
}

TEST(CellWord, PackTable) {
    struct Case {
        rgn_cell cell;
        rgn_cell_word want;
    };
    // Alpha words keep the coverage in the low byte as value x 255, cut and not rounded: 0.5 gives
    // 127.5 and so 0x7F.
    auto alpha = [](float a) {
        rgn_cell c;
        c.type = RGN_CELL_ALPHA;
        c.value = a;
        return c;
    };
    // Step words hold, from the top, the type, one nibble per step as step + 1, then k and d as (v
    // + 1) x 128. Steps 1 and -1 give 0x20, and k = 0 gives 0x80.
    auto step = [](int type, int xs, int ys, float k, float d) {
        rgn_cell c;
        c.type = type;
        c.x_step = xs;
        c.y_step = ys;
        c.k = k;
        c.value = d;
        return c;
    };
    // The type is left at its default, which packs as type 0. fx goes to the low byte and fy to
    // the one above: 0.5 gives 0xC0 and -0.5 gives 0x40.
    rgn_cell normal;
    normal.fx = 0.5f;
    normal.fy = -0.5f;
    const Case cases[] = {
        {alpha(1.0f), 0x210000FF},
        {alpha(0.5f), 0x2100007F},
        {alpha(0.19999999f), 0x21000032},  // 50: the ring coverage
        {alpha(0.0f), 0x21000000},
        {step(2, 1, -1, 0.0f, 0.0f), 0x22208080},
        {step(3, -1, 1, 1.0f, -1.0f), 0x2302FF00},               // (1 + 1) x 128 = 256 is limited to 255
        {step(2, 0, 0, -2.0f, 0.5f), 0x221100C0},                // a negative byte is limited to 0
        {step(2, -1, 0, -1.0000001f, -1.0000001f), 0x22010000},  // float error below -1 keeps its side
        {alpha(-0.25f), 0x21000000},
        {normal, 0x200040C0},
    };
    for (const Case& c : cases) EXPECT_EQ(rgn_pack_cell(c.cell), c.want) << std::hex << c.want;
}

TEST(CellWord, UnpackTable) {
    // Unpacking gives back the stored byte, not the number once packed: 0.5 was cut to 127, so it
    // returns as 127/255.
    const rgn_cell a = rgn_unpack_cell(0x2100007F);
    EXPECT_EQ(a.type, 1);
    EXPECT_FLOAT_EQ(a.value, 127.0f / 255.0f);
    // The low byte 0x40 is 64, and 64 / 128 - 1 = -0.5; the nibbles 2 and 0 are steps 1 and -1.
    const rgn_cell s = rgn_unpack_cell(0x22208040);
    EXPECT_EQ(s.type, 2);
    EXPECT_EQ(s.x_step, 1);
    EXPECT_EQ(s.y_step, -1);
    EXPECT_FLOAT_EQ(s.k, 0.0f);
    EXPECT_FLOAT_EQ(s.value, -0.5f);
    const rgn_cell n = rgn_unpack_cell(0x2000C000);
    EXPECT_EQ(n.type, 0);
    EXPECT_FLOAT_EQ(n.fx, -1.0f);
    EXPECT_FLOAT_EQ(n.fy, 0.5f);
    const rgn_cell big = rgn_unpack_cell(0x23FFFFFF);  // the clamps: a step nibble of 15 decodes to 14
    EXPECT_FLOAT_EQ(big.k, 255.0f / 128.0f - 1.0f);
}

TEST(RegionQueries, NullAndOutside) {
    rgn_cell_word w = 0;
    // For a lookup, no region means no limit, so every point is inside. rgn_is_inside answers 0
    // for null instead; the two can't be swapped where a region may be missing.
    EXPECT_EQ(rgn_cell_at(nullptr, 5, 5, &w), 1);
    EXPECT_EQ(w, RGN_INSIDE);
    EXPECT_EQ(rgn_is_inside(nullptr, 0, 0), 0);
    // The box covers columns 10 to 12 and rows 20 to 21.
    RegionPtr r(rgn_alloc(3, 2, 10, 20));
    ASSERT_TRUE(r);
    // A value that is no expected answer, so the check below proves that the word is written even
    // when the result is 0.
    w = 7;
    EXPECT_EQ(rgn_cell_at(r.get(), 9, 20, &w), 0);
    EXPECT_EQ(w, RGN_INSIDE);  // outside the box: the result says no, whatever out holds
    // Row 1, column 2 of the box, which is (12, 21) in destination coordinates.
    r->cells[1 * 3 + 2] = RGN_INSIDE;
    r->cells[0] = RGN_FULL_ALPHA;
    EXPECT_EQ(rgn_cell_at(r.get(), 12, 21, &w), 1);
    EXPECT_EQ(w, RGN_INSIDE);
    EXPECT_EQ(rgn_is_inside(r.get(), 12, 21), 1);
    // A cell with full coverage is still a rim cell: only the word RGN_INSIDE counts as inside.
    EXPECT_EQ(rgn_is_inside(r.get(), 10, 20), 0);
    EXPECT_EQ(rgn_cell_at(r.get(), 11, 20, &w), 0);
    RECT box;
    // Right and bottom are exclusive: 10 + 3 = 13 and 20 + 2 = 22.
    ASSERT_EQ(rgn_box_rect(r.get(), &box), 1);
    EXPECT_EQ(box.right, 13);
    EXPECT_EQ(box.bottom, 22);
    RECT clipped;
    // The result is the overlap of both rectangles: the left edge comes from the box, the bottom
    // 21 from this rectangle, as the box reaches 22.
    const RECT wide{0, 0, 100, 21};
    ASSERT_EQ(rgn_clip_rect(&wide, &clipped, r.get()), 1);
    EXPECT_EQ(clipped.left, 10);
    EXPECT_EQ(clipped.bottom, 21);
    const RECT away{0, 0, 5, 5};
    EXPECT_EQ(rgn_clip_rect(&away, &clipped, r.get()), 0);
    // Without a region the rectangle passes through unchanged, matching the null rule of
    // rgn_cell_at.
    EXPECT_EQ(rgn_clip_rect(&away, &clipped, nullptr), 1);
    EXPECT_EQ(clipped.right, 5);
    EXPECT_EQ(rgn_alloc(0, 3, 0, 0), nullptr);
    EXPECT_EQ(rgn_alloc(100000, 100000, 0, 0), nullptr);  // the 64-bit product is over the cap
}

TEST(RegionQueries, EdgeCross) {
    float x[2];
    // The result is the number of x values written. A row beyond the edge gives 0, a sloping or
    // vertical edge gives 1, and a horizontal edge on the row gives 2, its two ends. The end row
    // itself still counts, as the vertical edge at row 9 shows.
    EXPECT_EQ(rgn_edge_cross({0, 0, 10, 10}, 11, x), 0);
    EXPECT_EQ(rgn_edge_cross({0, 0, 10, 10}, 4, x), 1);
    EXPECT_FLOAT_EQ(x[0], 4.0f);
    EXPECT_EQ(rgn_edge_cross({3, 5, 8, 5}, 5, x), 2);
    EXPECT_EQ(x[1], 8.0f);
    EXPECT_EQ(rgn_edge_cross({3, 0, 3, 9}, 9, x), 1);
    EXPECT_EQ(x[0], 3.0f);
}

// Even-odd point-in-polygon at integer points, and distance to the outline.
bool even_odd(const std::vector<dib_point>& p, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const double xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
        // The strict comparison on both ends counts a vertex lying on the row for only one side,
        // so it can't flip the answer twice. It also skips horizontal edges, which would divide by
        // zero. For the diamond below at (5, 10), only the edge ending at x = 20 lies to the
        // right, so the point is inside.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

// Projects the point onto each edge and keeps the shortest distance; the index wraps, so the
// closing edge from last to first point is included.
double outline_distance(const std::vector<dib_point>& p, double x, double y) {
    double best = 1e9;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const dib_point& a = p[i];
        const dib_point& b = p[(i + 1) % p.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // A repeated point makes an edge of length zero; t = 0 then measures the distance to that
        // point and avoids 0 / 0.
        double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
        // Without the limit the distance would be to the endless line through the edge, and points
        // beyond its ends would look too close.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return best;
}

// Compares a polygon's cells with the even-odd rule at every point clearly away from the outline.
// An ASSERT here leaves only this helper, so the caller goes on to its next shape.
void expect_matches_oracle(const std::vector<dib_point>& p) {
    Tally t;
    RegionPtr r(rgn_from_polygon(p.data(), int(p.size())));
    ASSERT_TRUE(r);
    int checked = 0;
    // The walk goes one cell past the box on each side, so points outside it are checked as well
    // and must read as empty.
    for (int y = r->y - 1; y <= r->y + r->height; ++y) {
        for (int x = r->x - 1; x <= r->x + r->width; ++x) {
            const rgn_cell_word w = cell_at(r.get(), x, y);
            if (outline_distance(p, x, y) <= 1.0) {
                continue;  // rim cells: rounding and edge words decide, not the oracle
            }
            ++checked;
            const bool want = even_odd(p, x, y);
            ASSERT_EQ(w != 0, want) << x << "," << y;
            if (want) {
                // Being non-empty is not enough: away from the outline a cell must hold RGN_INSIDE
                // and not an edge word.
                ASSERT_EQ(w, RGN_INSIDE) << x << "," << y;
            }
        }
    }
    // Fails if every point was skipped as rim, since the loop would then have proved nothing.
    EXPECT_GT(checked, 0);
    // The region has to go before the count is read, or its own blocks would still be live.
    r.reset();
    EXPECT_EQ(t.live(), 0);
}

TEST(RegionPolygon, MatchesEvenOddOracle) {
    const std::vector<std::vector<dib_point>> shapes = {
        {{0, 0}, {20, 0}, {20, 12}, {0, 12}},           // rectangle
        {{2, 1}, {30, 6}, {14, 25}},                    // triangle
        {{0, 0}, {24, 0}, {24, 24}, {12, 8}, {0, 24}},  // concave: a peak pointing in
        {{10, 0}, {13, 8}, {22, 8}, {15, 13}, {18, 22}, {10, 16}, {2, 22}, {5, 13}, {-2, 8}, {7, 8}},  // star
        {{0, 0}, {20, 20}, {20, 0}, {0, 20}},            // bow tie: crossing edges
        {{0, 10}, {10, 0}, {20, 10}, {10, 20}},          // diamond: vertices on rows
        {{0, 0}, {10, 10}, {20, 0}, {20, 20}, {0, 20}},  // a vertex peak from above
        {{0, 0}, {30, 0}, {30, 5}, {10, 5}, {10, 15}, {30, 15}, {30, 20}, {0, 20}},  // C shape with runs
        {{0, 0}, {20, 0}, {10, 10}, {20, 20}, {0, 20}, {10, 10}},       // hourglass: one vertex visited twice
        {{0, 0}, {16, 0}, {8, 8}, {16, 16}, {24, 8}, {8, 8}, {0, 16}},  // two lobes sharing a vertex
    };
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        expect_matches_oracle(shapes[i]);
    }
    // The fixed seed repeats the same shapes on each run with the same standard library, so a
    // failing number can be run again.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(0, 60);
    for (int n = 0; n < 40; ++n) {
        // Takes 3 to 8 points in turn. Nothing prevents crossing edges or repeated points, which
        // is part of the test.
        std::vector<dib_point> p(3 + n % 6);
        for (dib_point& q : p) q = {coord(rng), coord(rng)};
        SCOPED_TRACE(testing::Message() << "random " << n);
        // Random points may give a shape the builder refuses. The helper asserts a non-null
        // region, so such shapes are left out here first.
        RegionPtr probe(rgn_from_polygon(p.data(), int(p.size())));
        if (!probe) continue;
        expect_matches_oracle(p);
    }
}

TEST(RegionPolygon, ShapeAndClosing) {
    // The builder closes the outline itself. Repeating the first point must not change any cell,
    // though the stored outline keeps all four points.
    const dib_point tri[] = {{0, 0}, {10, 2}, {4, 9}};
    const dib_point tri_closed[] = {{0, 0}, {10, 2}, {4, 9}, {0, 0}};
    RegionPtr a(rgn_from_polygon(tri, 3)), b(rgn_from_polygon(tri_closed, 4));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);
    EXPECT_EQ(std::vector<rgn_cell_word>(a->cells, a->cells + a->width * a->height),
              std::vector<rgn_cell_word>(b->cells, b->cells + b->width * b->height));
    EXPECT_EQ(a->kind, RGN_KIND_POLYGON);
    EXPECT_EQ(a->outline_count, 3);
    EXPECT_EQ(b->outline_count, 4);
    // Both ends count: columns 0 to 10 make 11, and rows 0 to 9 make 10.
    EXPECT_EQ(a->width, 11);
    EXPECT_EQ(a->height, 10);
    EXPECT_GT(a->cell_count, 0);

    const dib_point two[] = {{0, 0}, {5, 5}};
    EXPECT_EQ(rgn_from_polygon(two, 2), nullptr);
    EXPECT_EQ(rgn_from_polygon(two, 0), nullptr);

    // Four axis-aligned corners are recognised as a rectangle in either direction of travel. With
    // the first point repeated there are five, and the kind stays polygon.
    const dib_point rect[] = {{1, 1}, {9, 1}, {9, 6}, {1, 6}};
    const dib_point rect_ccw[] = {{1, 1}, {1, 6}, {9, 6}, {9, 1}};
    const dib_point rect_closed[] = {{1, 1}, {9, 1}, {9, 6}, {1, 6}, {1, 1}};
    RegionPtr r1(rgn_from_polygon(rect, 4)), r2(rgn_from_polygon(rect_ccw, 4)),
        r3(rgn_from_polygon(rect_closed, 5));
    EXPECT_EQ(r1->kind, RGN_KIND_RECTANGLE);
    EXPECT_EQ(r2->kind, RGN_KIND_RECTANGLE);
    EXPECT_EQ(r3->kind, RGN_KIND_POLYGON);
    // Only the outline moves: corner (9, 6) becomes (12, 5), while the box and so the cells stay
    // where they were.
    rgn_offset(r1.get(), 3, -1);
    EXPECT_EQ(r1->outline[2].x, 12);
    EXPECT_EQ(r1->outline[2].y, 5);
    EXPECT_EQ(r1->x, 1);  // the box does not move
}

TEST(RegionPolygon, RepeatedPointsGiveNoNaNWords) {
    // Flattened curves hold every joint twice; zero-length edges become hard rim cells.
    const dib_point pts[] = {{0, 0}, {0, 0}, {12, 3}, {12, 3}, {12, 3}, {5, 14}, {0, 0}};
    RegionPtr r(rgn_from_polygon(pts, 7));
    ASSERT_TRUE(r);
    EXPECT_EQ(cell_at(r.get(), 12, 3) != 0, true);
    // Looks at the whole box, since a bad word could land in any cell. Allowed are empty, inside,
    // or an edge word whose type is 0 to 3.
    for (int i = 0; i < r->width * r->height; ++i) {
        const rgn_cell_word w = r->cells[i];
        EXPECT_TRUE(w == 0 || w == RGN_INSIDE || (rgn_is_edge(w) && rgn_word_type(w) <= 3)) << std::hex << w;
    }
    // Seven points make two cubic curves that share the joint (30, 0). The outline keeps these
    // control points and not the flattened curve. Five points don't complete a second curve, so
    // the builder returns null.
    const dib_point ctrl[] = {{0, 0}, {10, -10}, {20, 10}, {30, 0}, {20, 20}, {10, 20}, {0, 0}};
    RegionPtr bez(rgn_from_bezier(BezierLayout::Shared, ctrl, 7));
    ASSERT_TRUE(bez);
    EXPECT_EQ(bez->kind, RGN_KIND_BEZIER);
    EXPECT_EQ(bez->outline_count, 7);
    EXPECT_EQ(bez->extra, 0);
    EXPECT_EQ(rgn_from_bezier(BezierLayout::Shared, ctrl, 5), nullptr);
}

TEST(RegionBuilders, BoxKindAndClamps) {
    struct Case {
        const char* what;
        rgn_region* region;
        int x, y, w, h, kind;
        int params[7];
    };
    // A radius r gives a box of 2r + 1 cells starting at centre - r, so 10 gives 21 from -10. The
    // parameters hold the values after limiting: a radius of 0 is stored as 1, a start of -90 as
    // 270, and in the round rectangle 3 is raised to 4 and the corner 9 cut to 2.
    Case cases[] = {
        {"circle r 0 acts as r 1", rgn_circle(5, 5, 0), 4, 4, 3, 3, RGN_KIND_ELLIPSE, {5, 5, 1, 1, 0, 0, 0}},
        {"circle", rgn_circle(0, 0, 10), -10, -10, 21, 21, RGN_KIND_ELLIPSE, {0, 0, 10, 10, 0, 0, 0}},
        {"ellipse 10 x 6",
         rgn_ellipse(50, 50, 10, 6),
         40,
         44,
         21,
         13,
         RGN_KIND_ELLIPSE,
         {50, 50, 10, 6, 0, 0, 0}},
        {"ellipse 10 x 5",
         rgn_ellipse(50, 50, 10, 5),
         40,
         45,
         21,
         11,
         RGN_KIND_ELLIPSE,
         {50, 50, 10, 5, 0, 0, 0}},
        {"ellipse radii below 1",
         rgn_ellipse(0, 0, 0, 3),
         -1,
         -3,
         3,
         7,
         RGN_KIND_ELLIPSE,
         {0, 0, 1, 3, 0, 0, 0}},
        {"sector 360 is a circle",
         rgn_sector(0, 0, 8, 30, 360),
         -8,
         -8,
         17,
         17,
         RGN_KIND_ELLIPSE,
         {0, 0, 8, 8, 0, 0, 0}},
        // Angles 270..359 with y up: right and below; the box starts 2 before and is extent + 4.
        {"sector from -90",
         rgn_sector(0, 0, 10, -90, 90),
         -2,
         -2,
         14,
         14,
         RGN_KIND_SECTOR,
         {0, 0, 10, 10, 0, 270, 90}},
        {"round rect clamps",
         rgn_round_rect(0, 0, 3, 10, 9),
         -4,
         -10,
         9,
         21,
         RGN_KIND_ROUND_RECT,
         {0, 0, 4, 10, 2, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The regions were built with the table; each one is taken over here and freed at the end
        // of its turn.
        RegionPtr r(c.region);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->x, c.x);
        EXPECT_EQ(r->y, c.y);
        EXPECT_EQ(r->width, c.w);
        EXPECT_EQ(r->height, c.h);
        EXPECT_EQ(r->kind, c.kind);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(r->params[i], c.params[i]) << i;
        EXPECT_GT(r->cell_count, 0);
    }
    // A sweep of zero or less has no area and gives null, unlike a radius of zero, which is raised
    // to 1.
    EXPECT_EQ(rgn_sector(0, 0, 5, 0, 0), nullptr);
    EXPECT_EQ(rgn_sector(0, 0, 5, 0, -5), nullptr);
}

TEST(RegionBuilders, EllipsePathChoice) {
    // The sizes are compared first, so std::equal never reads past the end of a smaller second
    // region.
    auto same = [](const rgn_region* a, const rgn_region* b) {
        return a->width == b->width && a->height == b->height &&
               std::equal(a->cells, a->cells + a->width * a->height, b->cells);
    };
    RegionPtr e1(rgn_ellipse(0, 0, 10, 6)), aa1(rgn_ellipse_aa(0, 0, 10, 6)),
        flat1(rgn_ellipse_flat(0, 0, 10, 6));
    EXPECT_TRUE(same(e1.get(), aa1.get()));
    // Shows that the two builders differ for these radii; without that, the match above would not
    // tell which one rgn_ellipse had used.
    EXPECT_FALSE(same(e1.get(), flat1.get()));
    // One less in the short radius, 5 instead of 6, and rgn_ellipse takes the flat path.
    RegionPtr e2(rgn_ellipse(0, 0, 10, 5)), flat2(rgn_ellipse_flat(0, 0, 10, 5));
    EXPECT_TRUE(same(e2.get(), flat2.get()));
    // Both paths: the centre inside, points well outside the ellipse empty, the box border never inside.
    for (const rgn_region* r : {e1.get(), e2.get()}) {
        EXPECT_EQ(cell_at(r, 0, 0), RGN_INSIDE);
        EXPECT_EQ(cell_at(r, -10, -5), 0u);
        EXPECT_EQ(cell_at(r, 9, 5), 0u);
        EXPECT_EQ(cell_at(r, -9, -5), 0u);
    }
    for (int x = 0; x < e2->width; ++x) {
        EXPECT_NE(e2->cells[x], RGN_INSIDE);
        EXPECT_NE(e2->cells[(e2->height - 1) * e2->width + x], RGN_INSIDE);
    }
}

TEST(RegionBuilders, CircleDiscAndSectorDirections) {
    RegionPtr c(rgn_circle(0, 0, 12));
    for (int y = -14; y <= 14; ++y) {
        for (int x = -14; x <= 14; ++x) {
            const double d = std::hypot(x, y);
            // Distances from 11 to 13.5 belong to the rim and are left unchecked. The loops reach
            // 14, past the box edge at 12, so points outside the box are covered too.
            if (d < 11.0) {
                EXPECT_EQ(cell_at(c.get(), x, y), RGN_INSIDE) << x << "," << y;
            }
            if (d > 13.5) {
                EXPECT_EQ(cell_at(c.get(), x, y), 0u) << x << "," << y;
            }
        }
    }
    // A sector from 30 sweeping 60 degrees (y up): inside cells lie within those directions.
    RegionPtr s(rgn_sector(0, 0, 20, 30, 60));
    ASSERT_TRUE(s);
    // Rows grow downwards while angles are measured with y up, so a negative y means above the
    // centre.
    EXPECT_EQ(cell_at(s.get(), 7, -7), RGN_INSIDE);  // 45 degrees
    EXPECT_EQ(cell_at(s.get(), 7, 7), 0u);           // 315 degrees
    EXPECT_EQ(cell_at(s.get(), -7, -7), 0u);         // 135 degrees
    RegionPtr q(rgn_sector(0, 0, 10, 90, 90));       // the quadrant rule: left and up
    EXPECT_EQ(cell_at(q.get(), -3, -3), RGN_INSIDE);
    EXPECT_EQ(cell_at(q.get(), 0, 0), RGN_INSIDE);
    EXPECT_EQ(cell_at(q.get(), 3, -3), 0u);
}

TEST(RegionOps, TrimKeepsEqualMargins) {
    RegionPtr r(rgn_alloc(10, 6, 100, 200));
    // Two cells at columns 3 and 5, rows 2 and 3, deliberately off centre so that the left and
    // right margins differ.
    r->cells[2 * 10 + 3] = RGN_INSIDE;
    r->cells[3 * 10 + 5] = RGN_FULL_ALPHA;
    r->kind = RGN_KIND_ELLIPSE;
    rgn_border_cal col;
    col.reset(r.get());
    col.add_box(5, 3, RGN_FULL_ALPHA);
    col.commit();
    rgn_trim(r.get());
    // Columns 3..5 hold cells: margins 3 and 4, so 3 come off each side; rows 2..3: margins 2 and 2.
    EXPECT_EQ(r->x, 103);
    EXPECT_EQ(r->width, 4);
    EXPECT_EQ(r->y, 202);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(cell_at(r.get(), 103, 202), RGN_INSIDE);
    EXPECT_EQ(cell_at(r.get(), 105, 203), RGN_FULL_ALPHA);
    // The trimmed region no longer reports itself as an ellipse, so code that looks at the kind
    // must do so before trimming.
    EXPECT_EQ(r->kind, RGN_KIND_NONE);
    ASSERT_EQ(r->cell_count, 1);
    // List entries are relative to the box, so they have to move with it: column 5 - 3 = 2 and row
    // 3 - 2 = 1.
    EXPECT_EQ(r->cell_list[0].x, 2);
    EXPECT_EQ(r->cell_list[0].y, 1);

    RegionPtr left(rgn_alloc(10, 3, 0, 0));
    left->cells[1 * 10 + 0] = RGN_INSIDE;  // touches the left edge: no horizontal trim
    rgn_trim(left.get());
    EXPECT_EQ(left->width, 10);
    // The axes are trimmed separately: rows have a margin of 1 above and below, so one row remains
    // even though no column can go.
    EXPECT_EQ(left->height, 1);
    RegionPtr empty(rgn_alloc(4, 4, 0, 0));
    // With no cells there are no margins to measure, and the box keeps its size.
    rgn_trim(empty.get());
    EXPECT_EQ(empty->width, 4);
}

TEST(RegionOps, HardenAndMask) {
    RegionPtr r(rgn_alloc(5, 5, 0, 0));
    // Fills the upper left 4 x 4 cells and leaves the last row and column empty, so one grid holds
    // cells with full, partial and missing neighbourhoods.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) r->cells[y * 5 + x] = RGN_FULL_ALPHA;
    }
    // Equal weights make each mask pixel 255 x (cells counted) / 9 in whole numbers: four cells
    // give 113 and one gives 28.
    const float ones[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    test::DibPtr mask(rgn_render_mask(r.get(), ones));
    ASSERT_TRUE(mask);
    EXPECT_EQ(*dib_pixel_ptr(mask.get(), 1, 1), 255);
    EXPECT_EQ(*dib_pixel_ptr(mask.get(), 3, 3), 255 * 4 / 9);  // inner: only its 4 non-zero neighbours count
    EXPECT_EQ(*dib_pixel_ptr(mask.get(), 0, 0), 255);          // outer ring: missing neighbours = centre
    EXPECT_EQ(*dib_pixel_ptr(mask.get(), 4, 4), 255 * 1 / 9);  // outer ring, empty centre: one neighbour
    // A cell becomes inside only if all eight neighbours exist and are non-empty. Cell (3, 3)
    // touches the empty row and column and keeps its word.
    rgn_harden_cells(r.get());
    EXPECT_EQ(cell_at(r.get(), 1, 1), RGN_INSIDE);
    EXPECT_EQ(cell_at(r.get(), 2, 2), RGN_INSIDE);
    EXPECT_EQ(cell_at(r.get(), 0, 0), RGN_FULL_ALPHA);  // neighbours beyond the box
    EXPECT_EQ(cell_at(r.get(), 3, 3), RGN_FULL_ALPHA);
    EXPECT_EQ(cell_at(r.get(), 4, 4), 0u);

    RegionPtr full(rgn_alloc(4, 4, 0, 0));
    for (int i = 0; i < 16; ++i) full->cells[i] = RGN_INSIDE;
    rgn_resample_cells(full.get());
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool border = x == 0 || y == 0 || x == 3 || y == 3;
            EXPECT_EQ(cell_at(full.get(), x, y), border ? RGN_FULL_ALPHA : RGN_INSIDE) << x << "," << y;
        }
    }
    // The list takes the rim only: 16 cells less the 4 inside ones.
    rgn_build_cell_list(full.get());
    EXPECT_EQ(full->cell_count, 12);
}

TEST(RegionOps, ResampleThresholdAtEdgeCells) {
    // The box average of a cell is 255 x (set cells among its nine) / 9: nine give 255, eight 226 and
    // seven 198, and the threshold lies between the last two.
    const struct {
        const char* why;
        std::vector<std::pair<int, int>> empty;  // cells left out of a full 5 x 5 grid
        rgn_cell_word centre;
    } cases[] = {
        {"all nine", {}, RGN_INSIDE},
        {"eight of nine", {{1, 1}}, RGN_INSIDE},
        {"eight of nine, the centre itself empty", {{2, 2}}, RGN_INSIDE},
        {"seven of nine", {{1, 1}, {3, 3}}, rgn_alpha_word(198.0f / 255.0f)},
        {"six of nine", {{1, 1}, {3, 3}, {1, 3}}, rgn_alpha_word(170.0f / 255.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RegionPtr r(rgn_alloc(5, 5, 0, 0));
        // Starts from full coverage and not from RGN_INSIDE, so an inside centre afterwards can
        // only come from the resampling.
        for (int i = 0; i < 25; ++i) r->cells[i] = RGN_FULL_ALPHA;
        for (const auto& [x, y] : c.empty) r->cells[y * 5 + x] = 0;
        rgn_resample_cells(r.get());
        EXPECT_EQ(cell_at(r.get(), 2, 2), c.centre);
        EXPECT_NE(cell_at(r.get(), 0, 2), RGN_INSIDE);  // the box border never is
    }
}

TEST(RegionOps, ShiftClampsAndBuildersLeaveNoBlocks) {
    Tally t;
    {
        RegionPtr c(rgn_circle(0, 0, 6));
        // Shifts far beyond the box on both axes, so each entry must stop at the nearest edge:
        // column 0 and the last row, 12 for this radius.
        rgn_shift_cell_list(c.get(), -100, 100);
        for (int i = 0; i < c->cell_count; ++i) {
            EXPECT_EQ(c->cell_list[i].x, 0);
            EXPECT_EQ(c->cell_list[i].y, c->height - 1);
        }
        RegionPtr e(rgn_ellipse(3, 3, 30, 9)), s(rgn_sector(0, 0, 9, 10, 100)),
            rr(rgn_round_rect(0, 0, 20, 9, 5));
        const dib_point pts[] = {{0, 0}, {10, 0}, {5, 8}};
        RegionPtr p(rgn_from_polygon(pts, 3));
        rgn_trim(p.get());
    }
    EXPECT_EQ(t.live(), 0);
}

// Plotting: one table row per word type, on a 5 x 5 white DIB with the cell at (2, 2).
TEST(RegionPlot, PerWordType) {
    // Paints black on white, so a red value of 255 means untouched, 0 fully covered, and 127 about
    // half covered.
    auto plot = [](rgn_cell_word w, float opacity, bool invert) {
        test::DibPtr d = test::make(5, 5, true, 0xFFFFFF);
        rgn_plot_cell(d.get(), 2, 2, w, 0, opacity, invert);
        return d;
    };
    auto red_at = [](const test::DibPtr& d, int x, int y) {
        return int(red_of(dib_get_pixel(d.get(), x, y)));
    };
    test::DibPtr in = plot(RGN_INSIDE, 0.5f, false);
    EXPECT_EQ(red_at(in, 2, 2), 127);
    test::DibPtr alpha = plot(0x2100007F, 1.0f, false);
    EXPECT_EQ(red_at(alpha, 2, 2), 127);  // 255 - 254.99.., truncated
    test::DibPtr none = plot(0, 1.0f, false);
    EXPECT_EQ(red_at(none, 2, 2), 255);
    // Type 2, x step 1, y step 1, k = 0.5 (byte 192), d = 0 (byte 128): centre f(0) = 1, the pixels above
    // and below f(0.5).
    const rgn_cell_word step = 0x22228080 | (192u << 8);
    test::DibPtr s = plot((step & ~0xFF00u) | (192u << 8), 1.0f, false);
    EXPECT_EQ(red_at(s, 2, 2), 0);
    // Works out to 255 - int(164.84) = 91; the checks allow a difference of 1 for rounding in the
    // plotting.
    const int side = 255 - int(255 * (1.0f - 0.5f * 0.70711f));
    EXPECT_NEAR(red_at(s, 2, 3), side, 1);
    EXPECT_NEAR(red_at(s, 2, 1), side, 1);
    // This word spreads up and down only, so the pixel to the left stays white.
    EXPECT_EQ(red_at(s, 1, 2), 255);
    // Inverted: the centre takes the complement of white (black); neighbours get the colour itself.
    test::DibPtr inv = plot(step, 1.0f, true);
    EXPECT_EQ(red_at(inv, 2, 2), 0);
    const int neighbour = red_at(inv, 2, 3);
    EXPECT_LT(neighbour, 255);
    rgn_cell normal;
    normal.fx = 0.5f;
    normal.fy = 0.0f;
    test::DibPtr n = plot(rgn_pack_cell(normal), 1.0f, false);
    EXPECT_EQ(red_at(n, 2, 2), 127);  // (1 - fx)(1 - fy) = 0.5
    EXPECT_EQ(red_at(n, 3, 2), 127);  // fx (1 - fy) = 0.5
    EXPECT_EQ(red_at(n, 2, 3), 255);  // fy = 0
}

TEST(RegionPlot, ClippedRules) {
    const rgn_cell_word step = 0x22228080 | (192u << 8);  // d = 0: only the centre
    test::DibPtr d = test::make(5, 5, true, 0xFFFFFF);
    // The same word through rgn_plot_cell also paints the pixels above and below. The clipped form
    // leaves them white when d is 0, so the two functions are not interchangeable.
    EXPECT_EQ(rgn_plot_cell_clipped(d.get(), 2, 2, step, 0, 1.0f, false, nullptr, CellDecoding::On), 0);
    EXPECT_EQ(dib_get_pixel(d.get(), 2, 2), 0u);
    EXPECT_EQ(dib_get_pixel(d.get(), 2, 3), 0xFFFFFFu);

    // d = -0.5 (byte 64): the neighbours get painted; the one that is an inside cell of the clip at 0.2.
    const rgn_cell_word off = 0x22228040 | (192u << 8);
    RegionPtr clip(rgn_alloc(5, 5, 0, 0));
    // Only (2, 3) is inside the clip. The pixel above the centre is an empty clip cell and must
    // come out as if there were no clip.
    clip->cells[3 * 5 + 2] = RGN_INSIDE;  // (2, 3)
    test::DibPtr a = test::make(5, 5, true, 0xFFFFFF), b = test::make(5, 5, true, 0xFFFFFF);
    rgn_plot_cell_clipped(a.get(), 2, 2, off, 0, 0.5f, false, clip.get(), CellDecoding::On);
    rgn_plot_cell_clipped(b.get(), 2, 2, off, 0, 0.5f, false, nullptr, CellDecoding::On);
    EXPECT_EQ(dib_get_pixel(a.get(), 2, 1), dib_get_pixel(b.get(), 2, 1));
    // More red means less black was laid down, so the neighbour inside the clip is painted more
    // weakly than without one.
    EXPECT_GT(red_of(dib_get_pixel(a.get(), 2, 3)), red_of(dib_get_pixel(b.get(), 2, 3)));
    // With decoding off every non-zero word paints like an inside cell.
    test::DibPtr c = test::make(5, 5, true, 0xFFFFFF);
    // Decoded, this word would have a coverage of only 16 / 255; with decoding off the pixel turns
    // fully black.
    rgn_plot_cell_clipped(c.get(), 2, 2, 0x21000010, 0, 1.0f, false, nullptr, CellDecoding::Off);
    EXPECT_EQ(dib_get_pixel(c.get(), 2, 2), 0u);
    // A word of type 5 is answered with 5, where a plotted word gave 0.
    EXPECT_EQ(rgn_plot_cell_clipped(c.get(), 2, 2, 0x25000000, 0, 1.0f, false, nullptr, CellDecoding::On), 5);
}

TEST(RegionPlot, DrawCellsPaintsOnlyTheRim) {
    test::DibPtr d = test::make(60, 60, true, 0xFFFFFF);
    RegionPtr c(rgn_circle(30, 30, 20));
    rgn_draw_cells(d.get(), c.get(), rgb(0, 0, 255), 1.0f, false);
    EXPECT_EQ(dib_get_pixel(d.get(), 30, 30), 0xFFFFFFu);
    // Halfway between centre and rim the destination must stay white; the painted points below lie
    // exactly 20 from the centre, to the right and above.
    EXPECT_EQ(dib_get_pixel(d.get(), 40, 30), 0xFFFFFFu);
    EXPECT_EQ(dib_get_pixel(d.get(), 50, 30), rgb(0, 0, 255));
    EXPECT_EQ(dib_get_pixel(d.get(), 30, 10), rgb(0, 0, 255));

    test::DibPtr e = test::make(60, 60, true, 0xFFFFFF);
    ASSERT_EQ(dib_fill_ellipse(e.get(), 30, 30, 25, 10, 0, 1.0f, false), 1);
    // Despite the name, the call paints only the rim: the centre stays white and the top point, 10
    // above it, changes.
    EXPECT_EQ(dib_get_pixel(e.get(), 30, 30), 0xFFFFFFu);
    EXPECT_NE(dib_get_pixel(e.get(), 30, 20), 0xFFFFFFu);
    // A radius of zero is refused here with 0, whereas rgn_ellipse raises it to 1 and builds a
    // region.
    EXPECT_EQ(dib_fill_ellipse(e.get(), 30, 30, 0, 10, 0, 1.0f, false), 0);
    test::DibPtr rr = test::make(60, 60, true, 0xFFFFFF);
    ASSERT_EQ(dib_fill_round_rect(rr.get(), 30, 30, 20, 10, 5, 0, 1.0f, false), 1);
    EXPECT_EQ(dib_get_pixel(rr.get(), 30, 30), 0xFFFFFFu);
    EXPECT_NE(dib_get_pixel(rr.get(), 30, 20), 0xFFFFFFu);  // the top edge
    // The corner radius must be above zero as well; there is no fallback to a plain rectangle.
    EXPECT_EQ(dib_fill_round_rect(rr.get(), 30, 30, 20, 10, 0, 0, 1.0f, false), 0);
}

}  // namespace
}  // namespace raster
