#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/whiteboard/wb_fake.h"
#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "wbkit/base/app_state.h"
#include "wbkit/panels/app_win.h"
#include "wbkit/panels/kest_winbody.h"

using raster::packed_dib;

namespace {

std::vector<std::string>* g_log = nullptr;

struct RecordingContent : app_win_class {
    std::string name;
    int take_down = 0;
    int give_hint = 0;
    int under = 0;
    explicit RecordingContent(std::string n) : name(std::move(n)) {}
    int is_active() override { return 1; }
    int down(platform::wb::Window*, int, int, app_win*) override {
        if (g_log) g_log->push_back(name + ".down");
        return take_down;
    }
    int hint(int, int, app_hint& out, app_win*) override {
        if (give_hint) out.x = 1;
        return give_hint;
    }
    int hit(int, int, app_win*) override { return under; }
    void paint(packed_dib*, const app_rect&, packed_dib*, app_win*) override {
        if (g_log) g_log->push_back(name + ".paint");
    }
};

packed_dib* filled(int w, int h, bool is24, raster::COLORREF c) {
    return raster::dib_create(w, h, is24, c);
}

// A zone whose top half is 21 (drag) and bottom half 20 (no drag).
packed_dib* zone(int w, int h) {
    packed_dib* z = filled(w, h, false, 21);
    const raster::RECT bottom{0, h / 2, w, h};
    raster::dib_fill(z, 20, &bottom);
    return z;
}

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = m_system.create_window(m_proc, platform::wb::WindowOptions{});
        app_ui() = app_ui_state{};
        app_ui().ready = true;
        g_log = &m_log;
    }
    void TearDown() override {
        g_log = nullptr;
        app_ui() = app_ui_state{};
    }

    // A 100 x 200 panel like the function panel: shown at (5, height / 2 - 290)... here (5, 10).
    std::unique_ptr<app_win> make_panel(int id, std::uint16_t flags, int x = 5, int y = 10,
                                        RecordingContent** content = nullptr) {
        auto frame = std::make_unique<app_win_body>();
        frame->id = static_cast<std::int16_t>(id);
        frame->flags = flags;
        frame->state = APP_WIN_SHOWN;
        frame->anchors[0] = {app_anchor_kind::offset, x};
        frame->anchors[1] = {app_anchor_kind::offset, y};
        frame->anchors[2] = {app_anchor_kind::offset, x};
        frame->anchors[3] = {app_anchor_kind::from_end, -30};
        EXPECT_EQ(
            frame->adopt_skin(filled(100, 200, true, 0x00FF00), filled(100, 200, false, 255), zone(100, 200)),
            1);
        auto panel = std::make_unique<app_win>(std::move(frame));
        std::string name = "p";
        name += std::to_string(id);
        auto c = std::make_unique<RecordingContent>(name);
        if (content) *content = c.get();
        EXPECT_EQ(app_win_class::attach_to(panel.get(), std::move(c)), 1);
        return panel;
    }

    static void run_slide(app_win_body* f) {
        for (int i = 0; i < 20 && (f->state == APP_WIN_SHOWING || f->state == APP_WIN_HIDING); ++i)
            f->slide_step();
    }

    struct NullProc : platform::wb::WindowProc {
        std::intptr_t on_message(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
        void on_paint(const platform::wb::Rect&) override {}
    } m_proc;
    platform::ManualClock m_clock;
    platform::wb::FakeSystem m_system{m_clock, platform::wb::Rect{0, 0, 800, 600}};
    std::unique_ptr<platform::wb::Window> m_window;
    std::vector<std::string> m_log;
};

}  // namespace

TEST_F(PanelsTest, HidingAndShowingReturnsExactly) {
    auto panel = make_panel(1, APP_WIN_CAN_HIDE | APP_WIN_DRAG_BY_ZONE);
    app_win_body* f = panel->frame();
    f->attach(m_window.get());
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{5, 10}));
    f->start_hiding();
    EXPECT_EQ(f->state, APP_WIN_HIDING);
    EXPECT_EQ(f->slide_points(), 7);  // 560 pixels: six steps and the end
    run_slide(f);
    EXPECT_EQ(f->state, APP_WIN_HIDDEN);
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{5, 570}));
    f->start_showing();
    run_slide(f);
    EXPECT_EQ(f->state, APP_WIN_SHOWN);
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{5, 10}));
}

TEST_F(PanelsTest, ADraggedPanelComesBackWhereItWasDragged) {
    auto panel = make_panel(1, APP_WIN_CAN_HIDE | APP_WIN_DRAG_BY_ZONE);
    app_win_body* f = panel->frame();
    f->attach(m_window.get());
    EXPECT_EQ(panel->down(m_window.get(), 20, 20), 2);  // zone 21 at the top: a drag
    EXPECT_TRUE(app_ui().panel_capture);
    EXPECT_EQ(panel->move(m_window.get(), 220, 120), 1);
    EXPECT_EQ(panel->up(m_window.get(), 220, 120), 1);
    EXPECT_FALSE(app_ui().panel_capture);
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{205, 110}));
    f->start_hiding();
    run_slide(f);
    f->start_showing();
    run_slide(f);
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{205, 110}));
    // Dragged far away, the panel stays almost off the window but not beyond.
    panel->down(m_window.get(), 210, 115);
    panel->move(m_window.get(), 5000, -5000);
    panel->up(m_window.get(), 5000, -5000);
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{800, -200}));
}

TEST_F(PanelsTest, DragNeedsTheZoneTheObjectsAndSubModeZero) {
    struct Case {
        const char* why;
        int y;
        bool ready;
        int sub_mode;
        int result;
    };
    const Case cases[] = {
        {"zone value 21", 20, true, 0, 2},          {"zone value 20", 150, true, 0, 0},
        {"objects not made", 20, false, 0, 0},      {"curtain running", 20, true, 1, 0},
        {"view operation running", 20, true, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto panel = make_panel(1, APP_WIN_CAN_HIDE | APP_WIN_DRAG_BY_ZONE);
        panel->frame()->attach(m_window.get());
        app_ui().ready = c.ready;
        app_ui().board_sub_mode = c.sub_mode;
        EXPECT_EQ(panel->down(m_window.get(), 20, c.y), c.result);
        EXPECT_EQ(panel->frame()->dragging(), c.result == 2);
        panel->up(m_window.get(), 20, c.y);
    }
}

TEST_F(PanelsTest, ContentTakesThePressBeforeTheFrameAndTheTopPanelFirst) {
    app_win_manager manager;
    RecordingContent* bottom = nullptr;
    RecordingContent* top = nullptr;
    manager.add(make_panel(1, APP_WIN_DRAG_BY_ZONE, 5, 10, &bottom));
    manager.add(make_panel(2, APP_WIN_DRAG_BY_ZONE, 50, 50, &top));
    manager.attach_window(m_window.get());
    top->take_down = 1;
    EXPECT_EQ(manager.down(m_window.get(), 60, 60), 1);
    EXPECT_EQ(m_log, (std::vector<std::string>{"p2.down"}));
    EXPECT_FALSE(manager.node_at(1)->panel->frame()->dragging());  // the content took it
    m_log.clear();
    top->take_down = 0;
    EXPECT_EQ(manager.down(m_window.get(), 20, 20), 1);  // outside the top panel: the bottom one drags
    EXPECT_EQ(m_log, (std::vector<std::string>{"p2.down", "p1.down"}));  // each content is asked first
    EXPECT_TRUE(manager.node_at(0)->panel->frame()->dragging());
    manager.up(m_window.get(), 20, 20);
    m_log.clear();
    const app_rect all{0, 0, 800, 600};
    packed_dib* buffer = filled(800, 600, true, 0);
    manager.paint_window(buffer, buffer, all);
    EXPECT_EQ(m_log, (std::vector<std::string>{"p1.paint", "p2.paint"}));  // bottom up
    raster::dib_free(buffer);
}

TEST_F(PanelsTest, OnlyARisingPanelChangesTheOrder) {
    for (std::uint16_t flags :
         {std::uint16_t(APP_WIN_DRAG_BY_ZONE), std::uint16_t(APP_WIN_DRAG_BY_ZONE | APP_WIN_RISES)}) {
        SCOPED_TRACE(flags);
        app_win_manager manager;
        manager.add(make_panel(1, flags, 5, 10));
        manager.add(make_panel(2, APP_WIN_DRAG_BY_ZONE, 300, 10));
        manager.attach_window(m_window.get());
        EXPECT_EQ(manager.down(m_window.get(), 20, 20), 1);
        manager.up(m_window.get(), 20, 20);
        EXPECT_EQ(manager.node_at(1)->panel->frame()->id, (flags & APP_WIN_RISES) ? 1 : 2);
        EXPECT_EQ(manager.raise(2), 0);
    }
}

TEST_F(PanelsTest, ADisabledNodeIsNeitherHitNorPaintedButStillHides) {
    app_win_manager manager;
    manager.add(make_panel(1, APP_WIN_DRAG_BY_ZONE));
    manager.attach_window(m_window.get());
    app_win_node* node = manager.node_at(0);
    EXPECT_EQ(manager.hit_panel(20, 20), 1);
    node->enabled = false;
    EXPECT_EQ(manager.hit_panel(20, 20), 0);
    EXPECT_EQ(manager.down(m_window.get(), 20, 20), 0);
    const app_rect all{0, 0, 800, 600};
    packed_dib* buffer = filled(800, 600, true, 0);
    manager.paint_window(buffer, buffer, all);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 20, 20), 0u);
    EXPECT_EQ(manager.hide_panels_at(20, 20), 1);
    EXPECT_FALSE(node->panel->visible);
    EXPECT_EQ(manager.hide_panels_at(400, 400), 1);
    EXPECT_TRUE(node->panel->visible);
    node->enabled = true;
    manager.paint_buffer(all, buffer);  // one panel, shown: its skin goes into the buffer
    manager.paint_window(buffer, buffer, all);
    EXPECT_EQ(raster::dib_get_pixel(buffer, 20, 20), 0x00FF00u);
    raster::dib_free(buffer);
}

// A panel a drawing pointer hid stays hidden while the pointer stays over where it stands, wherever that
// is, and comes back once the pointer has left.
TEST_F(PanelsTest, APanelHiddenUnderThePointerStaysHiddenWhileThePointerIsOverIt) {
    app_win_manager manager;
    manager.add(make_panel(1, APP_WIN_DRAG_BY_ZONE, 300, 200));
    manager.attach_window(m_window.get());
    app_win* panel = manager.node_at(0)->panel.get();
    ASSERT_EQ(panel->frame()->x(), 300);
    EXPECT_EQ(manager.hide_panels_at(320, 220), 1);
    EXPECT_FALSE(panel->visible);
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(manager.hide_panels_at(320 + 2 * i, 220 + 2 * i), 0);
        EXPECT_FALSE(panel->visible);
    }
    EXPECT_EQ(manager.hide_panels_at(600, 500), 1);
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(panel->frame()->x(), 300);
}

TEST_F(PanelsTest, HintWalkStopsAtAVisiblePanelWithoutAHint) {
    app_win_manager manager;
    RecordingContent* bottom = nullptr;
    RecordingContent* top = nullptr;
    manager.add(make_panel(1, 0, 5, 10, &bottom));
    manager.add(make_panel(2, 0, 5, 10, &top));
    manager.attach_window(m_window.get());
    bottom->give_hint = 1;
    app_hint hint;
    EXPECT_EQ(manager.hint(20, 20, hint), 0);  // the top panel covers the point and gives none
    top->give_hint = 1;
    EXPECT_EQ(manager.hint(20, 20, hint), 1);
    EXPECT_EQ(hint.frame_id, 2);
}

TEST_F(PanelsTest, SkinsGoIntoTheBufferOnlyWhenAllAreShownAndApart) {
    app_win_manager manager;
    EXPECT_EQ(manager.skins_in_buffer(), 0);
    manager.add(make_panel(1, APP_WIN_CAN_HIDE, 5, 10));
    manager.add(make_panel(2, APP_WIN_CAN_HIDE, 300, 10));
    manager.attach_window(m_window.get());
    EXPECT_EQ(manager.skins_in_buffer(), 1);
    manager.node_at(1)->panel->frame()->move_to(50, 50, nullptr);
    EXPECT_EQ(manager.skins_in_buffer(), 0);
    manager.node_at(1)->panel->frame()->move_to(300, 10, nullptr);
    manager.node_at(0)->panel->frame()->hide_now();
    EXPECT_EQ(manager.skins_in_buffer(), 0);
}

TEST_F(PanelsTest, TheHideButtonHidesOnReleaseAndNamesItsHint) {
    auto panel = make_panel(1, APP_WIN_CAN_HIDE | APP_WIN_DRAG_BY_ZONE);
    app_win_body* f = panel->frame();
    auto button = std::make_unique<app_common_button_ward>();
    packed_dib* pic = filled(60, 10, true, 0x0000FF);
    ASSERT_EQ(button->adopt_masked(6, pic, filled(60, 10, false, 255), 82, 10), 1);
    f->set_hide_button(std::move(button));
    f->attach(m_window.get());
    app_hint hint;
    ASSERT_EQ(panel->hint(5 + 85, 10 + 12, hint), 1);
    EXPECT_STREQ(hint.text, "win_button_hide");
    EXPECT_EQ(hint.x, 5 + 82 + 5);
    EXPECT_EQ(hint.y, 10 + 20 + 2);
    EXPECT_EQ(panel->down(m_window.get(), 90, 22), 2);
    EXPECT_EQ(f->hide_button()->frame(), 1);
    EXPECT_EQ(panel->up(m_window.get(), 300, 300), 1);  // the release runs it wherever it is
    EXPECT_EQ(f->state, APP_WIN_HIDING);
    EXPECT_EQ(f->hide_button()->frame(), 3);
    run_slide(f);
    ASSERT_EQ(panel->hint(90, 570 + 12, hint), 1);
    EXPECT_STREQ(hint.text, "win_button_show");
}

TEST_F(PanelsTest, ThreeOverlappingPanelsPaintInZOrder) {
    app_win_manager manager;
    const raster::COLORREF colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (int i = 0; i < 3; ++i) {
        auto frame = std::make_unique<app_win_body>();
        frame->id = static_cast<std::int16_t>(i + 1);
        frame->flags = APP_WIN_DRAG_BY_ZONE;
        frame->state = APP_WIN_SHOWN;
        frame->anchors[0] = {app_anchor_kind::offset, 40 + 60 * i};
        frame->anchors[1] = {app_anchor_kind::offset, 30 + 40 * i};
        ASSERT_EQ(frame->adopt_skin(filled(160, 120, true, colours[i]), filled(160, 120, false, 255),
                                    zone(160, 120)),
                  1);
        manager.add(std::make_unique<app_win>(std::move(frame)));
    }
    manager.attach_window(m_window.get());
    ASSERT_EQ(manager.skins_in_buffer(), 0);  // they overlap: skins go onto the window in z-order
    packed_dib* screen = filled(400, 300, true, 0xFFFFFF);
    const app_rect all{0, 0, 400, 300};
    manager.paint_buffer(all, screen);
    manager.paint_window(screen, screen, all);
    EXPECT_EQ(raster::dib_get_pixel(screen, 50, 40), colours[0]);    // only the bottom panel
    EXPECT_EQ(raster::dib_get_pixel(screen, 110, 80), colours[1]);   // bottom and middle: the middle
    EXPECT_EQ(raster::dib_get_pixel(screen, 170, 120), colours[2]);  // all three: the top
    EXPECT_EQ(raster::dib_get_pixel(screen, 10, 10), 0xFFFFFFu);
    EXPECT_EQ(manager.down(m_window.get(), 170, 120), 1);  // the top one takes the press
    EXPECT_TRUE(manager.node_at(2)->panel->frame()->dragging());
    manager.up(m_window.get(), 170, 120);
    EXPECT_EQ(raster::img_write_bmp("three_panels.bmp", screen), 1);
    raster::dib_free(screen);
}

TEST_F(PanelsTest, ThePageListStaysInsideTheWindow) {
    auto frame = std::make_unique<kest_winbody_layer>();
    ASSERT_EQ(frame->adopt_skin(filled(194, 532, true, 0), filled(194, 532, false, 255), zone(194, 532)), 1);
    kest_winbody_layer* f = frame.get();
    app_win panel(std::move(frame));
    f->attach(m_window.get());
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{800 - 194, 300 - 266}));
    f->move_to(-50, 5000, nullptr);
    EXPECT_EQ((app_point{f->x(), f->y()}), (app_point{0, 600 - 532}));
}
