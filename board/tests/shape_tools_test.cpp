#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "board/board_services.h"
#include "board/document/kest_file.h"
#include "board/frame/kest_fun_class.h"
#include "board/recognise/vq_recognise.h"
#include "board/tests/notify_recorder.h"
#include "board/tools/kest_fun_draw.h"
#include "board/tools/stroke_plot.h"
#include "board/view/kest_file_canvas.h"
#include "wbkit/base/app_state.h"

namespace board {
namespace {

constexpr platform::WindowId WINDOW = 3;
constexpr raster::COLORREF BLUE = 0xFF0000;

class OwnerPanel : public kest_fun_class {
public:
    OwnerPanel() : kest_fun_class(1) {}
    float pen_width(int) override { return width; }
    raster::COLORREF pen_color(int, int) override { return BLUE; }
    float pen_opacity(int) override { return 1.0f; }
    float width = 0.0f;  // size 1: plain pixels, no brush data needed
};

struct Board {
    Board() : doc(setup()) {
        app_ui() = app_ui_state{};
        app_ui().ready = true;
        desktop.init();
        desktop.attach(WINDOW, 64, 48);
        doc.init();
        doc.attach_window(WINDOW);
        board_app() = board_services{};
        board_app().document = &doc;
        board_app().notify = &notify;
    }
    ~Board() {
        board_app() = board_services{};
        app_ui() = app_ui_state{};
    }
    document_setup setup() {
        document_setup s;
        s.make_view = [this] { return make_file_canvas(&desktop, &notify); };
        s.notify = &notify;
        s.screen_width = 64;
        s.screen_height = 48;
        return s;
    }
    template <typename Tool>
    void install(Tool& tool) {
        tool.owner = &panel;
        tool.tool_index = 7;
        ASSERT_EQ(tool.activate(), 1);
        tool.active = true;
    }
    int ink(int x, int y) const { return raster::dib_get_pixel(doc.current_drawing_layer()->alpha, x, y); }
    int ink_count() const {
        int n = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) n += ink(x, y) != 0;
        return n;
    }
    kest_file_canvas& view() { return *dynamic_cast<kest_file_canvas*>(doc.view()); }

    kest_desktop desktop;
    testing::NotifyRecorder notify;
    kest_file doc;
    OwnerPanel panel;
};

TEST(ShapeTools, LineClickDrawsAZeroLengthLine) {
    Board b;
    kest_fun_draw line(0);
    b.install(line);
    EXPECT_EQ(line.cursor_index(), CURSOR_NORMAL);
    EXPECT_EQ(line.dispatch_button_down(nullptr, 10, 12), 0);
    EXPECT_TRUE(line.down());
    EXPECT_EQ(line.dispatch_button_up(nullptr, 10, 12), 1);
    EXPECT_EQ(b.ink(10, 12), 255);
    EXPECT_EQ(b.ink_count(), 1);
    EXPECT_EQ(raster::dib_get_pixel(b.doc.current_drawing_layer()->colour, 10, 12), BLUE);
    EXPECT_EQ(b.doc.can_undo(), 1);
    EXPECT_TRUE(b.doc.dirty());
}

TEST(ShapeTools, TheReleasePointIsIgnored) {
    Board b;
    kest_fun_draw line(0);
    b.install(line);
    line.dispatch_button_down(nullptr, 5, 5);
    EXPECT_EQ(line.dispatch_move(nullptr, 30, 5), 1);
    line.dispatch_button_up(nullptr, 40, 20);
    EXPECT_EQ(b.ink(5, 5), 255);
    EXPECT_EQ(b.ink(30, 5), 255);
    EXPECT_EQ(b.ink(31, 5), 0);
    EXPECT_EQ(b.ink(40, 20), 0);
    EXPECT_EQ(b.ink_count(), 26);
    // One undo restores the page.
    ASSERT_EQ(b.doc.undo(), 1);
    EXPECT_EQ(b.ink_count(), 0);
}

TEST(ShapeTools, RectangleClosesAtItsStart) {
    Board b;
    kest_fun_draw rect(1);
    b.install(rect);
    rect.dispatch_button_down(nullptr, 10, 10);
    rect.dispatch_move(nullptr, 40, 30);
    std::array<raster::dib_point, 5> p{};
    ASSERT_EQ(rect.points(p), 5);
    EXPECT_EQ(p[1].x, 40);
    EXPECT_EQ(p[1].y, 10);
    EXPECT_EQ(p[3].x, 10);
    EXPECT_EQ(p[3].y, 30);
    EXPECT_EQ(p[4].x, p[0].x);
    EXPECT_EQ(p[4].y, p[0].y);
    const raster::RECT band = rect.band_rect();
    EXPECT_EQ(band.left, 9);
    EXPECT_EQ(band.top, 9);
    EXPECT_EQ(band.right, 42);
    EXPECT_EQ(band.bottom, 32);

    raster::packed_dib* buffer = raster::dib_create(64, 48, true, 0xFFFFFF);
    rect.paint_overlay(buffer, {0, 0, 64, 48});
    int inverted = 0;
    for (int x = 10; x <= 40; ++x) inverted += raster::dib_get_pixel(buffer, x, 10) == 0;
    EXPECT_GT(inverted, 5);  // dotted
    EXPECT_LT(inverted, 31);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 25, 20), 0xFFFFFFu);
    raster::dib_free(buffer);

    rect.dispatch_button_up(nullptr, 50, 40);
    for (auto [x, y] : {std::pair{10, 10}, {40, 10}, {40, 30}, {10, 30}, {25, 10}, {10, 20}})
        EXPECT_EQ(b.ink(x, y), 255);
    EXPECT_EQ(b.ink(25, 20), 0);
    EXPECT_FALSE(rect.down());
}

TEST(ShapeTools, EllipseIsCentredAtThePress) {
    Board b;
    kest_fun_draw ellipse(2);
    b.install(ellipse);
    ellipse.dispatch_button_down(nullptr, 32, 24);
    ellipse.dispatch_move(nullptr, 44, 16);
    const raster::RECT band = ellipse.band_rect();
    EXPECT_EQ(band.left, 32 - 12 - 1);
    EXPECT_EQ(band.top, 24 - 8 - 1);
    EXPECT_EQ(band.right, 32 + 12 + 2);
    EXPECT_EQ(band.bottom, 24 + 8 + 2);
    ellipse.dispatch_button_up(nullptr, 0, 0);
    EXPECT_EQ(b.ink(32, 24), 0);
    int left = 0, right = 0;
    for (int x = 18; x <= 22; ++x) left += b.ink(x, 24) != 0;
    for (int x = 42; x <= 46; ++x) right += b.ink(x, 24) != 0;
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            if (b.ink(x, y)) {
                EXPECT_TRUE(x >= 18 && x <= 46 && y >= 14 && y <= 34) << x << "," << y;
            }
}

TEST(ShapeTools, NothingBeforeStartUpOrOffThePage) {
    Board b;
    kest_fun_draw line(0);
    b.install(line);
    app_ui().ready = false;
    line.on_button_down(nullptr, 10, 10, 0);
    EXPECT_FALSE(line.down());
    app_ui().ready = true;
    line.on_button_down(nullptr, 100, 10, 0);
    EXPECT_FALSE(line.down());
    EXPECT_EQ(line.on_button_up(nullptr, 10, 10, 0), 0);
    EXPECT_EQ(b.ink_count(), 0);
    EXPECT_EQ(b.doc.can_undo(), 0);
}

TEST(ShapeTools, ShapePenLeavesOneUndoStepForTheStroke) {
    Board b;
    kest_fun_vq pen(1);
    b.install(pen);
    EXPECT_EQ(pen.cursor_index(), CURSOR_PEN);
    draw_layer_set_pixel(*b.doc.current_drawing_layer(), 1, 1, 0, 1.0f);  // ink from before
    pen.dispatch_button_down(nullptr, 10, 20);
    for (int x = 12; x <= 50; x += 2) pen.dispatch_move(nullptr, x, 20);
    pen.dispatch_button_up(nullptr, 50, 20);
    EXPECT_FALSE(pen.down());
    EXPECT_EQ(vq_recognise(*const_cast<vq_data*>(pen.stroke())).kind, vq_kind::Line);
    EXPECT_EQ(b.doc.can_undo(), 1);
    ASSERT_EQ(b.doc.undo(), 1);
    EXPECT_EQ(b.doc.can_undo(), 0);
    EXPECT_EQ(b.ink_count(), 1);
    EXPECT_EQ(b.ink(1, 1), 255);
}

int ink_near(const Board& b, int x, int y, int r) {
    int n = 0;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < 64 && py < 48) n += b.ink(px, py) != 0;
        }
    return n;
}

// Brush kind 1 needs no brush data, so the shape pen paints for real here.
TEST(ShapeTools, ShapePenReplacesTheStrokeByItsShape) {
    struct Stroke {
        const char* what;
        vq_kind kind;
        std::vector<std::pair<int, int>> points;
        std::vector<std::pair<int, int>> inked, clear;
    };
    std::vector<Stroke> strokes;
    {
        Stroke line{
            "nearly straight", vq_kind::Line, {}, {{6, 20}, {30, 21}, {56, 22}}, {{30, 30}, {30, 10}}};
        for (int x = 6; x <= 56; x += 2)
            line.points.push_back({x, 20 + (x % 6 == 0 ? 1 : 0) + (x > 40 ? 1 : 0)});
        strokes.push_back(line);
    }
    {
        Stroke zig{
            "zig-zag", vq_kind::Polyline, {}, {{4, 40}, {20, 8}, {36, 40}, {52, 8}}, {{20, 40}, {36, 8}}};
        const int corners[][2] = {{4, 40}, {20, 8}, {36, 40}, {52, 8}};
        for (int c = 0; c + 1 < 4; ++c)
            for (int t = 0; t < 16; ++t)
                zig.points.push_back({corners[c][0] + (corners[c + 1][0] - corners[c][0]) * t / 16,
                                      corners[c][1] + (corners[c + 1][1] - corners[c][1]) * t / 16});
        zig.points.push_back({52, 8});
        strokes.push_back(zig);
    }
    {
        Stroke round{
            "round", vq_kind::Ellipse, {}, {{32 + 18, 24}, {32 - 18, 24}, {32, 24 - 18}}, {{32, 24}}};
        for (int a = 0; a <= 360; a += 10) {
            const double r = a * 3.14159265 / 180;
            round.points.push_back({32 + static_cast<int>(std::lround(18 * std::cos(r))),
                                    24 + static_cast<int>(std::lround(18 * std::sin(r)))});
        }
        strokes.push_back(round);
    }
    for (const Stroke& s : strokes) {
        SCOPED_TRACE(s.what);
        Board b;
        kest_fun_vq pen(1);
        b.install(pen);
        pen.dispatch_button_down(nullptr, s.points.front().first, s.points.front().second);
        for (std::size_t i = 1; i < s.points.size(); ++i)
            pen.dispatch_move(nullptr, s.points[i].first, s.points[i].second);
        pen.dispatch_button_up(nullptr, s.points.back().first, s.points.back().second);
        EXPECT_EQ(vq_recognise(*const_cast<vq_data*>(pen.stroke())).kind, s.kind);
        for (auto [x, y] : s.inked) EXPECT_GT(ink_near(b, x, y, 2), 0) << x << "," << y;
        for (auto [x, y] : s.clear) EXPECT_EQ(ink_near(b, x, y, 2), 0) << x << "," << y;
        EXPECT_EQ(b.doc.can_undo(), 1);
        ASSERT_EQ(b.doc.undo(), 1);  // one undo restores the page as it was before the stroke
        EXPECT_EQ(b.ink_count(), 0);
    }
}

TEST(ShapeTools, ButtonsNotificationEndsTheShapePenStroke) {
    Board b;
    kest_fun_vq pen(1);
    b.install(pen);
    pen.dispatch_button_down(nullptr, 10, 20);
    EXPECT_TRUE(pen.down());
    pen.on_notify(nullptr, NOTIFY_BUTTONS, 0);
    EXPECT_FALSE(pen.down());
    EXPECT_EQ(pen.dispatch_button_up(nullptr, 10, 20), 0);
}

TEST(StrokePlot, RecognisedShapesBecomePixelStrokesAtSizeOne) {
    Board b;
    stroke_paint paint;
    paint.size = 1;
    paint.colour = BLUE;
    draw_layer* layer = b.doc.current_drawing_layer();
    vq_line zigzag;
    zigzag.add(5, 5, 15, 25);
    zigzag.add(15, 25, 25, 5);
    raster::RECT changed{};
    ASSERT_EQ(vq_plot_polyline(zigzag, layer, b.view(), paint, &changed), 1);
    EXPECT_EQ(b.ink(5, 5), 255);
    EXPECT_EQ(b.ink(15, 25), 255);
    EXPECT_EQ(b.ink(25, 5), 255);
    EXPECT_EQ(stroke_plot_polyline(layer, b.view(), std::span<const raster::dib_point>(), paint), 0);
    EXPECT_EQ(
        stroke_plot_polyline(nullptr, b.view(), std::array<raster::dib_point, 2>{{{0, 0}, {1, 1}}}, paint),
        0);
}

TEST(StrokePlot, BrushSizes) {
    Board b;
    kest_fun_vq pen(1);
    b.install(pen);
    struct Case {
        float width;
        int kind, tool_size, draw_size;
    } cases[] = {
        {0.0f, 1, 2, 1},  {0.5f, 1, 8, 8}, {1.0f, 1, 16, 16},
        {0.47f, 1, 6, 6}, {0.1f, 1, 2, 1}, {0.5f, 6, 20, 8},
    };
    for (const Case& c : cases) {
        b.panel.width = c.width;
        EXPECT_EQ(tool_brush_size(pen, c.kind), c.tool_size) << c.width << " kind " << c.kind;
        EXPECT_EQ(draw_common_size(pen), c.draw_size) << c.width;
    }
}

}  // namespace
}  // namespace board
