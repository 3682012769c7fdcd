// Inkmere's own panels on the in-memory window system: the one function panel with the spotlight and
// the screen curtain, the spotlight's radius strip, and the page list with its clear button.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "board/curtain/kest_fun_mask.h"
#include "board/curtain/kest_fun_spot1.h"
#include "board/page/kest_file_data.h"
#include "inkmere/inkmere_app.h"
#include "toolkit/dialogs/tests/dialog_fixture.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/pagepanel/kest_layer.h"
#include "wbkit/base/app_xml.h"
#include "wbkit/panels/kest_winbody.h"

using namespace dialog_test;
using Host = wb::FakeDialogHost;
using Chooser = wb::FakeFileChooser;

namespace {

app_point centre(const app_rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class InkmerePanels : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        inkmere_install();
    }
    void TearDown() override {
        DialogFixture::TearDown();
        app_set_variant(app_variant{});
        app_set_board_maker(nullptr);
    }
    // On a white page, so that the board's pixels are plain.
    int start_white() { return app_start(m_system, "-white"); }
    app_win_body* fun_frame() { return app_glb().panels->find(KEST_PANEL_FUN)->panel->frame(); }
    board::kest_fun_class* panel() {
        app_win_node* node = app_glb().panels->find(KEST_PANEL_FUN);
        return node ? dynamic_cast<board::kest_fun_class*>(node->panel->content()) : nullptr;
    }
    board::kest_enum_class* tool() { return panel() ? panel()->current_tool() : nullptr; }
    kest_layer* layer() { return kest_layer_of(app_glb().panels); }
    app_win_body* layer_frame() { return app_glb().panels->find(KEST_PANEL_LAYER)->panel->frame(); }
    board::kest_file_data* pages() { return doc()->pages(); }

    void press(int x, int y) { deliver(wb::WM_LBUTTONDOWN, 1, wb::make_point_lparam(x, y)); }
    void drag_to(int x, int y) { deliver(wb::WM_MOUSEMOVE, 1, wb::make_point_lparam(x, y)); }
    void release(int x, int y) { deliver(wb::WM_LBUTTONUP, 0, wb::make_point_lparam(x, y)); }
    void click(app_point p) {
        press(p.x, p.y);
        release(p.x, p.y);
    }
    // The tool button of a row, on the window.
    app_point tool_button(int row) {
        board::kest_tool_row* r = panel()->page()->row(row);
        return centre(r->button->get_rect());
    }
    void click_command(int command) { click(centre(layer()->button(command)->get_rect())); }
    // Ink of the current page at one page pixel: its opacity.
    std::uint8_t* ink(int x, int y) {
        board::page_node* p = pages()->current_page();
        return p && p->draw && p->draw->alpha ? raster::dib_pixel_ptr(p->draw->alpha, x, y) : nullptr;
    }
};

}  // namespace

// ---- the function panel

TEST_F(InkmerePanels, TheOnePanelOffersTheSpotlightAndTheCurtainAndNoTool) {
    ASSERT_EQ(start_white(), 1);
    auto* one = dynamic_cast<kest_fun_single*>(panel());
    ASSERT_NE(one, nullptr);
    EXPECT_TRUE(one->ready());
    EXPECT_EQ(app_glb().board->has_panel(), true);
    ASSERT_EQ(one->tool_count(), 2);
    struct Row {
        const char* key;
        const char* picture;
        int x, y;
    };
    const Row rows[] = {{"FUN_BUT0", "Rfun\\but0.jpg", 72, 142}, {"FUN_BUT1", "Rfun\\but1.jpg", 28, 177}};
    for (int i = 0; i < 2; ++i) {
        const board::kest_tool_row* r = one->page()->row(i);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->button, nullptr) << i;
        EXPECT_STREQ(r->hint_key, rows[i].key);
        EXPECT_STREQ(r->picture, rows[i].picture);
        EXPECT_EQ(r->frames_per_look, 6);
        EXPECT_EQ(r->looks, 1);
        const app_rect b = r->button->get_rect();
        EXPECT_EQ(b.left - fun_frame()->x(), rows[i].x) << i;
        EXPECT_EQ(b.top - fun_frame()->y(), rows[i].y) << i;
    }
    // The start picks nothing: the board is not blacked out by a tool of its own.
    EXPECT_EQ(one->current_tool_index(), -1);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
    EXPECT_EQ(one->create_tool(2), nullptr);
    EXPECT_EQ(one->create_tool(-1), nullptr);
    // There is no second panel to switch to.
    EXPECT_EQ(kest_make_fun_class(1), nullptr);
    EXPECT_NE(dynamic_cast<kest_fun_single*>(kest_make_fun_class(0).get()), nullptr);
}

TEST_F(InkmerePanels, TheFrameWearsTheSkinWithoutANumber) {
    struct Case {
        const char* removed;
        int starts;
    };
    const Case cases[] = {{"RES/win/fun/back0.jpg", 1},
                          {"RES/win/fun/zone1.bmp", 1},
                          {"RES/win/fun/back.jpg", 0},
                          {"RES/win/fun/mask.bmp", 0},
                          {"RES/win/fun/zone.bmp", 0}};
    for (const Case& c : cases) {
        const fs::path file = m_root / c.removed;
        ASSERT_TRUE(fs::exists(file)) << c.removed;
        const fs::path kept = m_root / "kept";
        fs::rename(file, kept);
        EXPECT_EQ(start_white(), c.starts) << c.removed;
        app_finish();
        fs::rename(kept, file);
    }
}

TEST_F(InkmerePanels, TheSpotlightButtonRunsTheSpotlightUntilItsCloseButton) {
    ASSERT_EQ(start_white(), 1);
    click(tool_button(0));
    auto* spot = dynamic_cast<board::kest_fun_spot1*>(tool());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(app_glb().board_sub_mode, 1);
    EXPECT_FALSE(app_glb().panels->find(KEST_PANEL_FUN)->panel->visible);
    EXPECT_TRUE(spot->strip().loaded());
    // Touch never reaches the older program's tools.
    EXPECT_EQ(spot->dispatch_contact(window(), board::CONTACT_TOUCH, 0, board::CONTACT_DOWN, 600, 400), 0);
    click(centre(spot->spot_button(board::kest_fun_spot1::CLOSE).get_rect()));
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
    EXPECT_TRUE(app_glb().panels->find(KEST_PANEL_FUN)->panel->visible);
}

TEST_F(InkmerePanels, TheCurtainButtonCoversTheBoardUntilItsCloseButton) {
    ASSERT_EQ(start_white(), 1);
    click(tool_button(1));
    auto* curtain = dynamic_cast<board::kest_fun_mask*>(tool());
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->curtain(), (app_rect{0, 0, SCREEN.right, SCREEN.bottom}));
    EXPECT_EQ(app_glb().board_sub_mode, 1);
    window()->invalidate(nullptr);
    window()->update_now();
    const std::uint8_t* p = raster::dib_pixel_ptr(app_back_buffer(), 640, 300);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] | p[1] | p[2], 0);
    // Uncovering from the top edge.
    const app_point top = centre(curtain->edge(board::kest_fun_mask::TOP).get_rect());
    press(top.x, top.y);
    drag_to(top.x, top.y + 200);
    release(top.x, top.y + 200);
    EXPECT_EQ(curtain->curtain().top, 200);
    click(centre(curtain->close_button(board::kest_fun_mask::LEFT).get_rect()));
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
}

// ---- the spotlight's radius strip (1280 x 800: 320 steps, radius 160 at the start)

TEST_F(InkmerePanels, TheStripStartsAtTheRadiusAndSetsItByPressAndDrag) {
    ASSERT_EQ(start_white(), 1);
    click(tool_button(0));
    auto* spot = dynamic_cast<board::kest_fun_spot1*>(tool());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->strip_range(), 320);
    EXPECT_EQ(spot->radius(), 160);
    const app_common_roll& strip = spot->strip();
    EXPECT_EQ(strip.item_count(), 321);
    EXPECT_EQ(strip.position(), 160);
    EXPECT_TRUE(strip.horizontal());
    // The strip lies on the bar, above its buttons.
    const app_rect bar = spot->bar().get_rect(), track = strip.track_rect();
    EXPECT_GE(track.left, bar.left);
    EXPECT_LE(track.right, bar.right);
    EXPECT_GE(track.top, bar.top);
    for (int i = 0; i < 4; ++i) EXPECT_LE(track.bottom, spot->spot_button(i).get_rect().top + 1) << i;

    // A press at the track's end gives the largest radius; the bar then goes below the larger spot.
    click({track.right - 1, (track.top + track.bottom) / 2});
    EXPECT_EQ(spot->radius(), 320);
    EXPECT_EQ(spot->bar().get_rect().top, 400 + 320);
    EXPECT_EQ(spot->strip().position(), 320);

    // Dragging the thumb to the start gives the smallest radius; the bar waits for the release.
    const app_point thumb = centre(spot->strip().thumb_rect());
    const int bar_top = spot->bar().get_rect().top;
    press(thumb.x, thumb.y);
    drag_to(thumb.x - 120, thumb.y);
    const int half_way = spot->radius();
    EXPECT_LT(half_way, 320);
    EXPECT_GT(half_way, 50);
    drag_to(spot->strip().track_rect().left - 10, thumb.y);
    EXPECT_EQ(spot->radius(), board::SPOT_MIN_RADIUS);
    EXPECT_EQ(spot->bar().get_rect().top, bar_top);
    release(spot->strip().track_rect().left - 10, thumb.y);
    EXPECT_EQ(spot->radius(), board::SPOT_MIN_RADIUS);
    EXPECT_EQ(spot->bar().get_rect().top, 400 + board::SPOT_MIN_RADIUS);
    EXPECT_EQ(spot->drag_mode(), 0);
    EXPECT_EQ(spot->centre_x(), 640);
}

TEST_F(InkmerePanels, TheSpotlightWithoutItsStripPictureDoesNotStart) {
    fs::remove(m_root / "RES/fun/spot/rolla.bmp");
    ASSERT_EQ(start_white(), 1);
    click(tool_button(0));
    EXPECT_EQ(tool(), nullptr);
    EXPECT_EQ(app_glb().board_sub_mode, 0);
}

// ---- the page list

TEST_F(InkmerePanels, ThePageListHasNineButtonsInItsOwnPlaces) {
    ASSERT_EQ(start_white(), 1);
    ASSERT_NE(layer(), nullptr);
    // No panel has a button that would show it: it is there from the start.
    EXPECT_TRUE(app_glb().panels->find(KEST_PANEL_LAYER)->enabled);
    EXPECT_EQ(app_set().page_list_shown, 1);
    struct Place {
        int command, x, y;
    };
    const Place places[KEST_LAYER_MAX_BUTTONS] = {
        {KEST_LAYER_ADD, 20, 455},    {KEST_LAYER_DELETE, 78, 455}, {KEST_LAYER_CLEAR, 20, 485},
        {KEST_LAYER_CLONE, 136, 455}, {KEST_LAYER_UP, 78, 485},     {KEST_LAYER_DOWN, 136, 485},
        {KEST_LAYER_LOAD, 78, 34},    {KEST_LAYER_SAVE, 136, 34},   {KEST_LAYER_NEW, 20, 34}};
    ASSERT_EQ(layer()->button_count(), KEST_LAYER_MAX_BUTTONS);
    for (int i = 0; i < KEST_LAYER_MAX_BUTTONS; ++i) {
        const app_common_button_simple* b = layer()->button_at(i);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->loaded()) << i;
        EXPECT_EQ(layer()->command_at(i), places[i].command) << i;
        const app_rect r = b->get_rect();
        EXPECT_EQ(r.left - layer_frame()->x(), places[i].x) << i;
        EXPECT_EQ(r.top - layer_frame()->y(), places[i].y) << i;
        // Hints are numbered by place.
        app_hint hint;
        ASSERT_EQ(layer()->hint(r.left + 2, r.top + 2, hint, nullptr), 1);
        char key[16];
        std::snprintf(key, sizeof key, "layer_but%d", i);
        EXPECT_STREQ(hint.text, key);
    }
    EXPECT_EQ(layer()->button(KEST_LAYER_CLEAR)->state(), 0);
}

TEST_F(InkmerePanels, ClearEmptiesTheCurrentPageAndCanBeUndone) {
    ASSERT_EQ(start_white(), 1);
    ASSERT_NE(layer(), nullptr);
    pages()->add_page(board::page_position::AtEnd);
    pages()->select_page(1);
    app_notify_run();
    std::uint8_t* a = ink(100, 100);
    ASSERT_NE(a, nullptr);
    *a = 255;
    EXPECT_EQ(doc()->can_undo(), 0);
    click_command(KEST_LAYER_CLEAR);
    EXPECT_EQ(*ink(100, 100), 0);
    EXPECT_EQ(pages()->count(), 2);
    EXPECT_EQ(pages()->current(), 1);
    EXPECT_TRUE(doc()->dirty());
    ASSERT_EQ(doc()->can_undo(), 1);
    doc()->undo();
    EXPECT_EQ(*ink(100, 100), 255);
}

TEST_F(InkmerePanels, SaveDoesNothingAndNewAndLoadDoNotAsk) {
    ASSERT_EQ(start_white(), 1);
    ASSERT_NE(layer(), nullptr);
    pages()->add_page(board::page_position::AtEnd);
    doc()->set_modified(true);
    click_command(KEST_LAYER_SAVE);
    EXPECT_EQ(m_host.runs(), 0);
    EXPECT_TRUE(m_chooser.requests().empty());
    EXPECT_EQ(pages()->count(), 2);
    // No temporary copy and no question before the open dialog; its cancel keeps the board.
    m_chooser.add_answer(Chooser::cancelled());
    click_command(KEST_LAYER_LOAD);
    EXPECT_EQ(m_host.runs(), 0);
    ASSERT_EQ(m_chooser.requests().size(), 1u);
    EXPECT_FALSE(m_chooser.requests()[0].save);
    EXPECT_FALSE(fs::exists(m_root / "WORK/temp") &&
                 fs::directory_iterator(m_root / "WORK/temp") != fs::directory_iterator());
    EXPECT_EQ(pages()->count(), 2);
    // New replaces the changed board at once.
    click_command(KEST_LAYER_NEW);
    EXPECT_EQ(m_host.runs(), 0);
    EXPECT_EQ(m_chooser.requests().size(), 1u);
    EXPECT_EQ(pages()->count(), 1);
    EXPECT_FALSE(doc()->dirty());
}

namespace {

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 24-bit DIB of 24 x 16 white pixels, its header altered by `spoil`.
std::string dib_bytes(void (*spoil)(std::string&) = nullptr) {
    std::string d;
    put32(d, 40);
    put32(d, 24);
    put32(d, 16);
    put16(d, 1);
    put16(d, 24);
    for (int i = 0; i < 6; ++i) put32(d, 0);
    d.append(24 * 3 * 16, '\xFF');
    if (spoil) spoil(d);
    return d;
}

// A one-page document of 24 x 16 whose ink colour is the given record; the background is white.
std::string one_page_document(const std::string& colour_record) {
    std::string f;
    put16(f, 0x0121);
    put32(f, 24);
    put32(f, 16);
    put32(f, 0);
    put32(f, 1);
    put32(f, 1);
    put32(f, 0x3F800000);  // opacity 1.0
    put16(f, 0);           // opaque ink
    put32(f, 24);
    put32(f, 16);
    f += colour_record;
    put16(f, 0xFFFF);
    put32(f, 24);
    put32(f, 16);
    put16(f, 0);
    return f;
}

std::string raw_record(const std::string& dib) {
    std::string r;
    put16(r, 0xFFFE);
    put32(r, static_cast<std::uint32_t>(dib.size()));
    return r + dib;
}

// A zlib record that did not pay: the bytes are stored as they are.
std::string stored_zlib_record(const std::string& dib) {
    std::string r;
    put16(r, 0xFFFC);
    put32(r, static_cast<std::uint32_t>(dib.size()));
    put32(r, static_cast<std::uint32_t>(dib.size()));
    return r + dib;
}

}  // namespace

// The board cannot be saved before an open, so a file that does not open leaves it as it was: its
// pages, its ink and its unsaved state, and the program runs on without a message.
TEST_F(InkmerePanels, AFileThatDoesNotOpenLeavesTheBoardAsItWas) {
    ASSERT_EQ(start_white(), 1);
    ASSERT_NE(layer(), nullptr);
    pages()->add_page(board::page_position::AtEnd);
    pages()->add_page(board::page_position::AtEnd);
    pages()->select_page(1);
    app_notify_run();
    ASSERT_NE(ink(100, 100), nullptr);
    *ink(100, 100) = 255;
    doc()->set_modified(true);
    const std::int32_t page_id = pages()->current_page_id();

    std::ifstream seed(fs::path(std::getenv("QB_SOURCE_DIR")) / "fuzz/corpus/fuzz_kqb_read/two_pages.kqb",
                       std::ios::binary);
    const std::string two_pages((std::istreambuf_iterator<char>(seed)), std::istreambuf_iterator<char>());
    ASSERT_GT(two_pages.size(), 100u);
    const std::string sound = one_page_document(raw_record(dib_bytes()));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty.kqb", ""},
        {"garbage.kqb", std::string(300, '\xA5')},
        {"half.kqb", two_pages.substr(0, two_pages.size() / 2)},
        {"all_but_the_last_byte.kqb", two_pages.substr(0, two_pages.size() - 1)},
        {"no_closing_word.kqb", sound.substr(0, sound.size() - 12)},
        {"raw_record_short_of_its_rows.kqb",
         one_page_document(raw_record(dib_bytes([](std::string& d) { d.resize(d.size() - 72); })))},
        {"raw_record_header_not_40.kqb",
         one_page_document(raw_record(dib_bytes([](std::string& d) { d[0] = 41; })))},
        {"zlib_record_not_a_dib.kqb",
         one_page_document(stored_zlib_record(dib_bytes([](std::string& d) { d[14] = 7; })))},
        {"zlib_record_no_width.kqb",
         one_page_document(stored_zlib_record(dib_bytes([](std::string& d) { d[4] = 0; })))},
        {"not_a_picture.jpg", std::string(2000, 'j')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_root / c.name, std::ios::binary) << c.bytes;
        m_chooser.add_answer(Chooser::pick(path(c.name)));
        click_command(KEST_LAYER_LOAD);
        app_notify_run();
        ASSERT_NE(app_cfg().window, nullptr);
        EXPECT_EQ(pages()->count(), 3);
        EXPECT_EQ(pages()->current(), 1);
        EXPECT_EQ(pages()->current_page_id(), page_id);
        ASSERT_NE(ink(100, 100), nullptr);
        EXPECT_EQ(*ink(100, 100), 255);
        EXPECT_TRUE(doc()->dirty());
    }
    EXPECT_EQ(m_host.runs(), 0);
    EXPECT_TRUE(m_system.boxes().empty());
    EXPECT_FALSE(m_system.quit_asked());
    // The same document with a sound record opens: the cases above fail for their record alone.
    std::ofstream(m_root / "sound.kqb", std::ios::binary) << sound;
    m_chooser.add_answer(Chooser::pick(path("sound.kqb")));
    click_command(KEST_LAYER_LOAD);
    app_notify_run();
    EXPECT_EQ(pages()->count(), 1);
    EXPECT_NE(pages()->current_page_id(), page_id);
    EXPECT_FALSE(doc()->dirty());
}

TEST_F(InkmerePanels, DeleteAsksAndOnlyAYesDeletes) {
    ASSERT_EQ(start_white(), 1);
    ASSERT_NE(layer(), nullptr);
    pages()->add_page(board::page_position::AtEnd);
    pages()->add_page(board::page_position::AtEnd);
    layer()->update_buttons(true);
    m_host.add_script({Host::key(wb::vk::ESCAPE)});
    click_command(KEST_LAYER_DELETE);
    EXPECT_EQ(pages()->count(), 3);
    m_host.add_script({Host::key(wb::vk::RETURN)});
    click_command(KEST_LAYER_DELETE);
    EXPECT_EQ(pages()->count(), 2);
    EXPECT_EQ(m_host.runs(), 2);
}

TEST_F(InkmerePanels, ThePageListWithoutAButtonStripDoesNotStart) {
    fs::remove(m_root / "RES/win/layer/bclear.jpg");
    EXPECT_EQ(start_white(), 0);
}

TEST_F(InkmerePanels, TheEyeComesFromThePanelsPicturesAndShowsBesideTheCurrentPage) {
    ASSERT_EQ(start_white(), 1);
    ASSERT_NE(layer(), nullptr);
    const app_rect eye = layer()->eye_rect(0);
    EXPECT_EQ(eye.width(), 18);
    EXPECT_EQ(eye.height(), 12);
    app_hint hint;
    const app_point at = centre(eye);
    ASSERT_EQ(layer()->hint(at.x, at.y, hint, nullptr), 1);
    EXPECT_STREQ(hint.text, "layer_hide");
    // Without the eye's picture the list cannot be made.
    app_finish();
    fs::remove(m_root / "RES/win/layer/eye.jpg");
    EXPECT_EQ(start_white(), 0);
}

TEST(InkmereTexts, EachTreeNamesItsOwnPageListButtons) {
    const char* stage = std::getenv("QB_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    struct Case {
        const char* tree;
        const char* key;
        const char* text;  // null: absent
    };
    const Case cases[] = {{"", "layer_but2", "Copy the page"},
                          {"", "layer_but5", "Open"},
                          {"", "layer_but7", "New board"},
                          {"", "layer_but8", nullptr},
                          {"Inkmere/", "layer_but1", "Delete the page"},
                          {"Inkmere/", "layer_but2", "Clear the page"},
                          {"Inkmere/", "layer_but6", "Open"},
                          {"Inkmere/", "layer_but8", "New board"}};
    for (const Case& c : cases) {
        app_xmlobj texts;
        const std::string file = std::string(stage) + "/" + c.tree + "LAN/enu/c_main.xml";
        ASSERT_EQ(texts.load(file.c_str()), 1) << file;
        char value[APP_XML_VALUE_CHARS];
        const int found = texts.get_value("hotspot", c.key, value, sizeof value);
        if (!c.text) {
            EXPECT_EQ(found, 0) << c.tree << c.key;
            continue;
        }
        ASSERT_EQ(found, 1) << c.tree << c.key;
        EXPECT_STREQ(value, c.text) << c.tree << c.key;
    }
}
