// The pen tools as panel tools: made by the factory, drawing on the board's document through its view.
#include <gtest/gtest.h>

#include "board/board_services.h"
#include "board/brush/tests/brush_test_support.h"
#include "board/document/kest_file.h"
#include "board/frame/kest_fun_class.h"
#include "board/tests/notify_recorder.h"
#include "board/tools/pen_tool_classes.h"
#include "board/view/kest_file_canvas.h"
#include "wbkit/base/app_state.h"

namespace board {
namespace {

using testing::alpha_of;

constexpr platform::WindowId WINDOW = 5;

struct board_fixture {
    board_fixture() : doc(setup()) {
        desktop.init();
        desktop.attach(WINDOW, 160, 120);
        doc.init();
        doc.attach_window(WINDOW);
        app_ui().ready = true;
        board_app() = board_services{};
        board_app().document = &doc;
        board_app().notify = &notify;
        pen_input() = pen_input_info{};
        pen_input().set_pen_tool_active = [this](bool on) { pen_tool_active = on; };
        install_pen_tools();
    }
    ~board_fixture() {
        board_app() = board_services{};
        pen_input() = pen_input_info{};
        app_ui() = app_ui_state{};
    }
    document_setup setup() {
        document_setup s;
        s.make_view = [this] { return make_file_canvas(&desktop, &notify); };
        s.notify = &notify;
        s.screen_width = 160;
        s.screen_height = 120;
        return s;
    }
    int inked() {
        int n = 0;
        const draw_layer& ink = *doc.current_drawing_layer();
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x) n += alpha_of(ink, x, y) > 0;
        return n;
    }

    kest_desktop desktop;
    testing::NotifyRecorder notify;
    kest_file doc;
    bool pen_tool_active = false;
};

TEST(PenToolClasses, FactoryMakesThePenThatDrawsOnThePage) {
    board_fixture board;
    {
        std::unique_ptr<kest_enum_class> tool = make_tool(tool_class::PenTouch, 1);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->cursor_index(), CURSOR_PEN);
        ASSERT_EQ(tool->activate(), 1);
        EXPECT_TRUE(board.pen_tool_active);
        EXPECT_EQ(tool->is_ready(), 1);
        EXPECT_EQ(tool->on_button_down(nullptr, 20, 30, 0), 1);
        for (int x = 24; x <= 120; x += 6) tool->on_move(nullptr, x, 30, 0);
        EXPECT_EQ(tool->on_button_up(nullptr, 120, 30, 0), 1);
        EXPECT_GT(board.inked(), 50);
        EXPECT_TRUE(board.doc.dirty());
        EXPECT_EQ(tool->on_button_down(nullptr, 500, 30, 0), 0);  // off the window and the page
    }
    EXPECT_FALSE(board.pen_tool_active);
    ASSERT_EQ(board.doc.undo(), 1);
    EXPECT_EQ(board.inked(), 0);
}

TEST(PenToolClasses, ColouredPenAndEraser) {
    board_fixture board;
    std::unique_ptr<kest_enum_class> pen = make_tool(tool_class::PenColoured, 2);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->cursor_index(), CURSOR_NONE);
    ASSERT_EQ(pen->activate(), 1);
    std::vector<std::pair<int, int>> cursor;
    pen_input().move_cursor = [&](int x, int y) { cursor.emplace_back(x, y); };
    EXPECT_EQ(pen->on_contact(nullptr, CONTACT_PEN, 0, CONTACT_DOWN, 20, 60), 1);
    for (int x = 26; x <= 110; x += 6) pen->on_contact(nullptr, CONTACT_PEN, 0, CONTACT_MOVE, x, 60);
    pen->on_contact(nullptr, CONTACT_PEN, 0, CONTACT_UP, 110, 60);
    EXPECT_GT(board.inked(), 40);
    EXPECT_FALSE(cursor.empty());
    EXPECT_EQ(pen->on_contact(nullptr, CONTACT_TOUCH, 0, CONTACT_DOWN, 20, 60), 0);

    std::unique_ptr<kest_enum_class> rub = make_tool(tool_class::Rub, 3);
    ASSERT_NE(rub, nullptr);
    EXPECT_EQ(rub->cursor_index(), CURSOR_RUB);
    ASSERT_EQ(rub->activate(), 1);
    const int before = board.inked();
    ASSERT_EQ(rub->on_button_down(nullptr, 20, 60, 0), 1);
    for (int x = 26; x <= 110; x += 6) rub->on_move(nullptr, x, 60, 0);
    rub->on_button_up(nullptr, 110, 60, 0);
    EXPECT_LT(board.inked(), before);
}

class area_panel : public kest_fun_class {
public:
    area_panel() : kest_fun_class(1) {}
    int button_look(int) override { return 1; }
};

TEST(PenToolClasses, AreaEraseReadsTheOutline) {
    board_fixture board;
    draw_layer& ink = *board.doc.current_drawing_layer();
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x) draw_layer_blend_pixel(ink, x, y, raster::rgb(1, 2, 3), 1.0f);
    area_panel panel;
    std::unique_ptr<kest_enum_class> rub = make_tool(tool_class::Rub, 3);
    rub->owner = &panel;
    ASSERT_EQ(rub->activate(), 1);
    // A rectangle drawn by hand, corner to corner.
    std::vector<std::pair<int, int>> outline;
    for (int x = 30; x <= 110; x += 8) outline.emplace_back(x, 30);
    for (int y = 38; y <= 90; y += 8) outline.emplace_back(110, y);
    for (int x = 102; x >= 30; x -= 8) outline.emplace_back(x, 90);
    for (int y = 82; y >= 30; y -= 8) outline.emplace_back(30, y);
    EXPECT_EQ(rub->on_button_down(nullptr, 30, 30, 0), 0);
    for (const auto& [x, y] : outline) rub->on_move(nullptr, x, y, 0);
    raster::packed_dib* buffer = raster::dib_create(160, 120, true, 0xFFFFFF);
    rub->paint_overlay(buffer, raster::RECT{0, 0, 160, 120});
    int marked = 0;
    for (int x = 30; x <= 110; ++x) marked += raster::dib_get_pixel(buffer, x, 30) != 0xFFFFFF;
    EXPECT_GT(marked, 10);
    raster::dib_free(buffer);
    EXPECT_EQ(rub->on_button_up(nullptr, 31, 31, 0), 1);
    EXPECT_EQ(alpha_of(ink, 70, 60), 0);
    EXPECT_EQ(alpha_of(ink, 5, 5), 255);
    EXPECT_EQ(alpha_of(ink, 140, 100), 255);
    rub->owner = nullptr;
}

}  // namespace
}  // namespace board
