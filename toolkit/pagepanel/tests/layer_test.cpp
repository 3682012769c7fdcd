#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../dialogs/tests/dialog_fixture.h"
#include "toolkit/pagepanel/kest_layer.h"
#include "wbkit/panels/kest_winbody.h"

using namespace dialog_test;
using Host = wb::FakeDialogHost;
using Chooser = wb::FakeFileChooser;

namespace {

class LayerTest : public DialogFixture {
protected:
    int start_with_list() {
        if (!start()) return 0;
        app_toggle_page_list();  // shown
        return layer() ? 1 : 0;
    }
    kest_layer* layer() { return kest_layer_of(app_glb().panels); }
    app_win_body* frame() { return app_glb().panels->find(KEST_PANEL_LAYER)->panel->frame(); }
    board::kest_file_data* pages() { return doc()->pages(); }
    // n pages, the current one given.
    void make_pages(int n, int current) {
        while (pages()->count() < n) pages()->add_page(board::page_position::AtEnd);
        pages()->select_page(current);
        layer()->update_buttons(true);
        app_notify_run();
    }
    app_point button_centre(int i) {
        const app_rect r = layer()->button(i)->get_rect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void press(int x, int y) { deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y)); }
    void release(int x, int y) { deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y)); }
    void click_button(int i) {
        const app_point p = button_centre(i);
        press(p.x, p.y);
        release(p.x, p.y);
    }
    std::uint32_t pixel(int x, int y) {
        const std::uint8_t* p = raster::dib_pixel_ptr(app_back_buffer(), x, y);
        return p ? (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0] : 0xFFFFFFFF;
    }
    void repaint() {
        window()->invalidate(nullptr);
        window()->update_now();
    }
};

struct EnableCase {
    int count, current;
    bool add, del, clone, up, down;
};

}  // namespace

TEST_F(LayerTest, ButtonsFollowThePageList) {
    ASSERT_EQ(start_with_list(), 1);
    const EnableCase cases[] = {
        {1, 0, true, false, true, false, false}, {2, 0, true, true, true, true, false},
        {2, 1, true, true, true, false, true},   {9, 4, true, true, true, true, true},
        {9, 8, true, true, true, false, true},   {10, 0, false, true, false, true, false},
        {10, 5, false, true, false, true, true}, {10, 9, false, true, false, false, true},
    };
    for (const EnableCase& c : cases) {
        if (pages()->count() > c.count) pages()->set_count(c.count);
        make_pages(c.count, c.current);
        const bool expected[KEST_LAYER_BUTTONS] = {c.add, c.del, c.clone, c.up, c.down, true, true, true};
        for (int i = 0; i < KEST_LAYER_BUTTONS; ++i) {
            EXPECT_EQ(layer()->button(i)->state(), expected[i] ? 0 : 2)
                << c.count << "/" << c.current << " #" << i;
            EXPECT_EQ(layer()->button(i)->frame(), expected[i] ? 0 : 2)
                << c.count << "/" << c.current << " #" << i;
        }
    }
}

TEST_F(LayerTest, ARefreshDuringAPressKeepsThePress) {
    ASSERT_EQ(start_with_list(), 1);
    const app_point add = button_centre(KEST_LAYER_ADD);
    pages()->add_page(board::page_position::AtEnd);  // its notification waits for the next message
    press(add.x, add.y);
    release(add.x, add.y);
    EXPECT_EQ(pages()->count(), 3);
}

TEST_F(LayerTest, FullListAddsNothing) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(10, 9);
    click_button(KEST_LAYER_ADD);
    click_button(KEST_LAYER_CLONE);
    EXPECT_EQ(pages()->count(), 10);
}

TEST_F(LayerTest, SlotsShowTheScrolledPagesAndTheCurrentOneComesIntoView) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(10, 0);
    EXPECT_EQ(layer()->roll()->position(), 0);
    for (int s = 0; s < KEST_LAYER_SLOTS; ++s) EXPECT_EQ(layer()->slot_page(s), s);
    pages()->select_page(9);
    layer()->update_buttons(true);
    EXPECT_EQ(layer()->roll()->position(), 5);
    for (int s = 0; s < KEST_LAYER_SLOTS; ++s) EXPECT_EQ(layer()->slot_page(s), 5 + s);
    // Three pages fill three slots and cannot scroll.
    pages()->set_count(3);
    pages()->select_page(2);
    layer()->update_buttons(true);
    EXPECT_EQ(layer()->roll()->position(), 0);
    EXPECT_EQ(layer()->slot_page(2), 2);
    EXPECT_EQ(layer()->slot_page(3), -1);
    EXPECT_FALSE(layer()->roll()->scrollable());
    EXPECT_EQ(layer()->slot_rect(1).left, frame()->x() + 65);
    EXPECT_EQ(layer()->slot_rect(1).top, frame()->y() + 167);
}

TEST_F(LayerTest, AThumbnailClickSelectsAnotherPageOnly) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(3, 0);
    const app_rect current = layer()->slot_rect(0), other = layer()->slot_rect(2);
    EXPECT_EQ(layer()->down(window(), current.left + 5, current.top + 5, nullptr), 0);
    EXPECT_EQ(pages()->current(), 0);
    m_system.loop().pump();
    window()->update_now();
    EXPECT_EQ(layer()->down(window(), other.left + 5, other.top + 5, nullptr), 1);
    EXPECT_EQ(pages()->current(), 2);
    // The whole page is repainted, and the buttons follow.
    EXPECT_EQ(window()->dirty().left, 0);
    EXPECT_EQ(window()->dirty().right, SCREEN.right);
    EXPECT_EQ(layer()->button(KEST_LAYER_UP)->state(), 2);
    EXPECT_EQ(layer()->button(KEST_LAYER_DOWN)->state(), 0);
}

TEST_F(LayerTest, AButtonRunsItsCommandWhereverItIsLetGo) {
    ASSERT_EQ(start_with_list(), 1);
    const app_point add = button_centre(KEST_LAYER_ADD);
    press(add.x, add.y);
    EXPECT_EQ(layer()->button(KEST_LAYER_ADD)->state(), 1);
    release(5, 5);
    EXPECT_EQ(pages()->count(), 2);
    EXPECT_EQ(pages()->current(), 1);  // after the current page
    EXPECT_EQ(layer()->button(KEST_LAYER_ADD)->state(), 0);
    click_button(KEST_LAYER_DOWN);
    EXPECT_EQ(pages()->current(), 0);
    click_button(KEST_LAYER_UP);
    EXPECT_EQ(pages()->current(), 1);
    click_button(KEST_LAYER_CLONE);
    EXPECT_EQ(pages()->count(), 3);
}

TEST_F(LayerTest, OnlyAYesDeletesThePage) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(3, 1);
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    click_button(KEST_LAYER_DELETE);
    EXPECT_EQ(pages()->count(), 3);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    click_button(KEST_LAYER_DELETE);
    EXPECT_EQ(pages()->count(), 2);
    EXPECT_EQ(m_host.runs(), 2);
    // A question that cannot be shown deletes nothing.
    fs::remove(m_root / "RES/dlg/msg/but.jpg");
    click_button(KEST_LAYER_DELETE);
    EXPECT_EQ(pages()->count(), 2);
}

TEST_F(LayerTest, OnTheDesktopANewPageGetsTheCapture) {
    write_conf("INI=DialogsTest\nWHITE=0\nPPT_HIDE=0\n");
    ASSERT_EQ(start_with_list(), 1);
    click_button(KEST_LAYER_ADD);
    ASSERT_EQ(pages()->count(), 2);
    raster::packed_dib* page = pages()->render_current_page();
    ASSERT_NE(page, nullptr);
    const std::uint8_t* p = raster::dib_pixel_ptr(page, 300, 300);
    EXPECT_EQ((std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0], BOARD_COLOUR);
    raster::dib_free(page);
}

TEST_F(LayerTest, LoadKeepsTheBoardFirst) {
    ASSERT_EQ(start_with_list(), 1);
    doc()->set_modified(true);
    // The temporary copy is written, then the open dialog runs; its cancel leaves the board.
    m_chooser.add_answer(Chooser::cancelled());
    click_button(KEST_LAYER_LOAD);
    ASSERT_EQ(m_chooser.requests().size(), 1u);
    EXPECT_FALSE(m_chooser.requests()[0].save);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root / "WORK/temp"), fs::directory_iterator()), 1);
    EXPECT_EQ(pages()->count(), 1);
    // The copy in the work folder goes at the next start: closing must still ask to save.
    EXPECT_TRUE(doc()->dirty());
}

TEST_F(LayerTest, LoadAfterAFailedTemporarySaveAsksAndStopsWhenTheSaveFails) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(3, 2);
    doc()->set_modified(true);
    fs::remove_all(m_root / "WORK/temp");
    touch("WORK/temp");  // a file where the folder should be: the temporary save fails
    m_host.add_script({Host::key(wb::vk::RETURN)});
    m_chooser.add_answer(Chooser::pick("/proc/self/board.jpg"));
    click_button(KEST_LAYER_LOAD);
    EXPECT_EQ(m_host.runs(), 1);
    ASSERT_EQ(m_chooser.requests().size(), 1u);  // the save, not the open dialog
    EXPECT_TRUE(m_chooser.requests()[0].save);
    EXPECT_EQ(pages()->count(), 3);
    EXPECT_TRUE(doc()->dirty());
    // Declining the save lets the load go on.
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    m_chooser.add_answer(Chooser::cancelled());
    click_button(KEST_LAYER_LOAD);
    ASSERT_EQ(m_chooser.requests().size(), 2u);
    EXPECT_FALSE(m_chooser.requests()[1].save);
}

TEST_F(LayerTest, NewStopsAfterAFailedSave) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(3, 0);
    doc()->set_modified(true);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    m_chooser.add_answer(Chooser::pick("/proc/self/board.jpg"));
    click_button(KEST_LAYER_NEW);
    EXPECT_EQ(pages()->count(), 3);
    EXPECT_TRUE(doc()->dirty());
    // Without the question's skin the save is still offered; cancelling it stops as well.
    fs::remove(m_root / "RES/dlg/msg/back.jpg");
    m_chooser.add_answer(Chooser::cancelled());
    click_button(KEST_LAYER_NEW);
    EXPECT_EQ(pages()->count(), 3);
    EXPECT_EQ(m_chooser.requests().size(), 2u);
    // Saved: a new board.
    m_chooser.add_answer(Chooser::pick(path("WORK/save/before-new")));
    click_button(KEST_LAYER_NEW);
    EXPECT_TRUE(fs::exists(m_root / "WORK/save/before-new.jpg"));
    EXPECT_EQ(pages()->count(), 1);
}

TEST_F(LayerTest, SaveOffersTheSaveDialog) {
    ASSERT_EQ(start_with_list(), 1);
    m_chooser.add_answer(Chooser::pick(path("WORK/save/by-button")));
    click_button(KEST_LAYER_SAVE);
    EXPECT_TRUE(fs::exists(m_root / "WORK/save/by-button.jpg"));
}

TEST_F(LayerTest, PaintsFramesNumbersAndTheEye) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(10, 0);
    repaint();
    // Colours as the window shows them (0x00RRGGBB).
    auto shown = [](app_colorref c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    const app_rect cur = layer()->slot_rect(0), other = layer()->slot_rect(1);
    EXPECT_EQ(pixel(cur.left - 1, cur.top + 10), shown(KEST_LAYER_CURRENT));
    EXPECT_EQ(pixel(other.left - 1, other.top + 10), shown(KEST_LAYER_OTHER));
    EXPECT_EQ(pixel(cur.left + 40, cur.top + 30), 0xFFFFFFu);  // the white page's thumbnail
    // "01" in the current colour, "02" in the other, in the number rectangles.
    auto has = [&](const app_rect& r, std::uint32_t colour) {
        for (int y = r.top; y < r.top + 60; ++y)
            for (int x = r.left - 30; x < r.left - 8; ++x)
                if (pixel(x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(has(cur, shown(KEST_LAYER_CURRENT)));
    EXPECT_TRUE(has(other, shown(KEST_LAYER_OTHER)));
    EXPECT_FALSE(has(other, shown(KEST_LAYER_CURRENT)));
    // The eye stands beside the shown page only.
    pages()->page(0)->shown = 1;
    repaint();
    const app_rect eye = layer()->eye_rect(0);
    const std::uint32_t at_eye = pixel((eye.left + eye.right) / 2, (eye.top + eye.bottom) / 2);
    pages()->page(0)->shown = 0;
    repaint();
    EXPECT_NE(at_eye, pixel((eye.left + eye.right) / 2, (eye.top + eye.bottom) / 2));
}

TEST_F(LayerTest, HintsForButtonsAndEyes) {
    ASSERT_EQ(start_with_list(), 1);
    make_pages(2, 0);
    app_hint hint;
    const app_point add = button_centre(KEST_LAYER_ADD);
    ASSERT_EQ(layer()->hint(add.x, add.y, hint, nullptr), 1);
    EXPECT_STREQ(hint.text, "layer_but0");
    EXPECT_EQ(hint.y, layer()->button(KEST_LAYER_ADD)->get_rect().bottom + 2);
    const app_rect eye = layer()->eye_rect(1);
    pages()->page(1)->shown = 1;
    ASSERT_EQ(layer()->hint((eye.left + eye.right) / 2, (eye.top + eye.bottom) / 2, hint, nullptr), 1);
    EXPECT_STREQ(hint.text, "layer_hide");
    pages()->page(1)->shown = 0;
    ASSERT_EQ(layer()->hint((eye.left + eye.right) / 2, (eye.top + eye.bottom) / 2, hint, nullptr), 1);
    EXPECT_STREQ(hint.text, "layer_show");
    EXPECT_EQ(layer()->hint(frame()->x() + 100, frame()->y() + 300, hint, nullptr), 0);
}

TEST_F(LayerTest, NotificationsRefreshTheList) {
    ASSERT_EQ(start_with_list(), 1);
    pages()->add_page(board::page_position::AtEnd);
    EXPECT_EQ(layer()->notify(window(), NOTIFY_BUTTONS, 0), 1);
    EXPECT_EQ(layer()->roll()->item_count(), 2);
    EXPECT_EQ(layer()->notify(window(), NOTIFY_BUTTONS, 1), 0);
    m_system.loop().pump();
    window()->update_now();
    EXPECT_EQ(layer()->notify(window(), NOTIFY_PAGE, 0), 1);
    EXPECT_EQ(window()->dirty().left, layer()->slot_rect(pages()->current()).left - 1);
    EXPECT_EQ(layer()->notify(window(), NOTIFY_VIEW, 0), 0);
}

TEST_F(LayerTest, AMissingEyeOrScrollBarFailsTheStart) {
    fs::remove(m_root / "RES/win/layer/eye.jpg");
    EXPECT_EQ(app_main(m_system, ""), 1);
    EXPECT_EQ(window(), nullptr);
    app_finish();
    fs::copy(fs::path(std::getenv("QB_STAGE_DIR")) / "RES/win/layer/eye.jpg",
             m_root / "RES/win/layer/eye.jpg");
    fs::remove(m_root / "RES/win/layer/roll.jpg");
    EXPECT_EQ(app_main(m_system, ""), 1);
    app_finish();
    // A missing button strip leaves only that button out.
    fs::copy(fs::path(std::getenv("QB_STAGE_DIR")) / "RES/win/layer/roll.jpg",
             m_root / "RES/win/layer/roll.jpg");
    fs::remove(m_root / "RES/win/layer/bclone.jpg");
    ASSERT_EQ(start_with_list(), 1);
    EXPECT_FALSE(layer()->button(KEST_LAYER_CLONE)->loaded());
    app_hint hint;
    EXPECT_EQ(layer()->down(window(), frame()->x() + 150, frame()->y() + 465, nullptr), 0);
}
