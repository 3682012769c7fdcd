/*
 * Checks the skinned buttons, scroll bars and canvases against pictures built in memory, so no
 * skin file has to exist. Two helpers make a colour strip and an alpha mask whose pixels are known
 * for each frame, and load() hands both to a button. The tests then send points, positions or
 * drags and compare the returned 1 or 0, the state, the frame and, after painting, single pixels.
 * A widget takes over the images it adopts, so the tests free only the targets they paint on.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/whiteboard/wb_fake.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_system.h"
#include "wbkit/panels/app_win.h"
#include "wbkit/widgets/app_widgets.h"

using raster::packed_dib;

namespace {

// A strip of `frames` frames, frame i filled with grey 40 * (i + 1), and a mask of `alpha`
// everywhere except a transparent left column.
packed_dib* strip(int frames, int fw, int fh) {
    packed_dib* p = raster::dib_create(frames * fw, fh, true, 0);
    for (int i = 0; i < frames; ++i) {
        const raster::RECT r{i * fw, 0, (i + 1) * fw, fh};
        // The grey follows the formula up to frame 5 (240); frame 6 would be 280, which the cast
        // to eight bits wraps to 24. The tests that read pixels use at most four frames.
        const std::uint8_t g = std::uint8_t(40 * (i + 1));
        raster::dib_fill(p, raster::rgb(g, g, g), &r);
    }
    return p;
}

packed_dib* mask(int frames, int fw, int fh, std::uint8_t alpha = 255) {
    packed_dib* m = raster::dib_create(frames * fw, fh, false, alpha);
    // Column 0 of each frame is cleared, not just that of the whole strip, so every frame has
    // pixels that painting must leave alone.
    for (int i = 0; i < frames; ++i)
        for (int y = 0; y < fh; ++y) *raster::dib_pixel_ptr(m, i * fw, y) = 0;
    return m;
}

// At the default position the button covers x 10 to 17 and y 20 to 25, so (12, 22) meets an opaque
// pixel and (5, 22) misses. A failed ASSERT_EQ leaves only this helper; the calling test runs on.
template <typename B>
void load(B& b, int frames, int x = 10, int y = 20) {
    ASSERT_EQ(b.adopt_masked(frames, strip(frames, 8, 6), mask(frames, 8, 6), x, y), 1);
}

}  // namespace

// set_state() leaves the frame at 0, where adopt_masked() put it, so a case in which nothing
// changes expects frame 0 even when it starts pressed or hovered.
TEST(Buttons, StateAndHitGiveStateAndFrame) {
    struct Case {
        const char* why;
        int frames;
        int state_before;
        bool inside;
        int result, state, frame;
    };
    // simple: press
    const Case simple[] = {
        {"idle, hit", 3, 0, true, 1, 1, 1},
        {"idle, miss", 3, 0, false, 0, 0, 0},
        {"already pressed", 3, 1, true, 0, 1, 0},
        {"one frame", 1, 0, true, 1, 1, 0},
    };
    for (const Case& c : simple) {
        SCOPED_TRACE(c.why);
        app_common_button_simple b;
        load(b, c.frames);
        b.set_state(c.state_before);
        EXPECT_EQ(b.press(c.inside ? 12 : 5, 22), c.result);
        EXPECT_EQ(b.state(), c.state);
        EXPECT_EQ(b.frame(), c.frame);
    }
    // move: press and hover
    const Case move_press[] = {
        {"idle", 4, 0, true, 1, 4, 2},  {"hovered", 4, 2, true, 1, 4, 2},    {"pressed", 4, 4, true, 0, 4, 0},
        {"miss", 4, 0, false, 0, 0, 0}, {"two frames", 2, 0, true, 1, 4, 0},
    };
    // With four frames the pressed picture is 4 - 2 = 2. A strip of fewer than three frames has no
    // such picture, so the state becomes 4 while the frame is 0.
    for (const Case& c : move_press) {
        SCOPED_TRACE(c.why);
        app_common_button_move b;
        load(b, c.frames);
        b.set_state(c.state_before);
        EXPECT_EQ(b.press(c.inside ? 12 : 5, 22), c.result);
        EXPECT_EQ(b.state(), c.state);
        EXPECT_EQ(b.frame(), c.frame);
    }
    // Leaving only switches the state to 3; the frames are walked back later by step(), which this
    // table does not call.
    const Case move_hover[] = {
        {"enter", 4, 0, true, 1, 1, 1},          {"leave hover-in", 4, 1, false, 1, 3, 0},
        {"leave hovered", 4, 2, false, 1, 3, 0}, {"stay out", 4, 0, false, 0, 0, 0},
        {"pressed stays", 4, 4, false, 0, 4, 0},
    };
    for (const Case& c : move_hover) {
        SCOPED_TRACE(c.why);
        app_common_button_move b;
        load(b, c.frames);
        b.set_state(c.state_before);
        EXPECT_EQ(b.hover(c.inside ? 12 : 5, 22, false), c.result);
        EXPECT_EQ(b.state(), c.state);
        EXPECT_EQ(b.frame(), c.frame);
    }
    // The point hits and the button is idle, so the blocked flag alone makes the answer 0.
    app_common_button_move blocked;
    load(blocked, 4);
    EXPECT_EQ(blocked.hover(12, 22, true), 0);
}

TEST(Buttons, WardLooksAndRadioToggles) {
    app_common_button_ward ward;
    // Six frames hold two looks of three, so look 1 begins at frame 1 * 3 = 3.
    load(ward, 6);
    ward.set_look(1);
    EXPECT_EQ(ward.frame(), 3);  // at rest in look 1
    ASSERT_EQ(ward.press(12, 22), 1);
    EXPECT_EQ(ward.frame(), 4);  // pressed in look 1
    ASSERT_EQ(ward.release(), 1);
    EXPECT_EQ(ward.frame(), 3);
    // The first release put the state back to 0, so a second one has nothing to undo.
    EXPECT_EQ(ward.release(), 0);
    ward.set_look(0);
    ASSERT_EQ(ward.press(12, 22), 1);
    EXPECT_EQ(ward.frame(), 1);

    app_common_button_radio radio;
    load(radio, 2);
    EXPECT_EQ(radio.toggle(12, 22), 1);
    EXPECT_EQ(radio.state(), 1);
    EXPECT_EQ(radio.frame(), 1);
    EXPECT_EQ(radio.toggle(12, 22), 1);
    EXPECT_EQ(radio.frame(), 0);
    // A miss changes nothing, so the radio is still off when set_on() is called.
    EXPECT_EQ(radio.toggle(5, 22), 0);
    radio.set_on();
    EXPECT_EQ(radio.frame(), 1);
    radio.set_off();
    EXPECT_EQ(radio.frame(), 0);

    g_common_button_enum tool;
    load(tool, 12);
    // Twelve frames shared by two variants give six each, so step 0 of variant 1 is 1 * 6 + 0 = 6.
    tool.variant_count = 2;
    tool.variant = 1;
    EXPECT_EQ(tool.variant_frame(0), 6);
}

TEST(Buttons, MaskAlphaTwentyMissesAndTwentyOneHits) {
    // The threshold is exclusive: alpha 20 still counts as transparent, and 21 is the lowest value
    // that hits.
    for (int alpha : {20, 21}) {
        SCOPED_TRACE(alpha);
        app_common_button_simple b;
        ASSERT_EQ(b.adopt_masked(2, strip(2, 8, 6), mask(2, 8, 6, std::uint8_t(alpha)), 0, 0), 1);
        EXPECT_EQ(b.hit(3, 3), alpha == 21 ? 1 : 0);
        EXPECT_EQ(b.hit(0, 3), 0);  // the transparent column
        EXPECT_EQ(b.hit(8, 3), 0);  // outside the frame: frame 1's pixels do not count
    }
    // Without a skin the rectangle is empty, so not even the origin can be hit.
    app_common_button_simple unloaded;
    EXPECT_EQ(unloaded.hit(0, 0), 0);
    EXPECT_TRUE(unloaded.get_rect().empty());
    app_common_button_simple bad;
    // The call takes over both images even when it refuses them, so the test must not free them.
    EXPECT_EQ(bad.adopt_masked(0, strip(1, 8, 6), mask(1, 8, 6), 0, 0), 0);  // no frames: refused
}

TEST(Buttons, PaintFrameStaysInsideTheUpdateRectangle) {
    app_common_button_simple b;
    load(b, 3, 10, 20);
    packed_dib* target = raster::dib_create(40, 40, true, 0xFFFFFF);
    // The button covers x 10 to 17 and the update ends before 14, so only columns 10 to 13 may
    // change; column 12 shows the grey of frame 1, 40 * 2 = 80.
    const app_rect update{0, 0, 14, 40};
    b.paint_frame(&update, target, 1);
    EXPECT_EQ(raster::dib_get_pixel(target, 12, 22), raster::rgb(80, 80, 80));
    EXPECT_EQ(raster::dib_get_pixel(target, 10, 22), 0xFFFFFFu);  // transparent mask column
    EXPECT_EQ(raster::dib_get_pixel(target, 15, 22), 0xFFFFFFu);  // outside the update rectangle
    // A null update rectangle stands for the whole button, so here the frame number alone keeps
    // column 15 white.
    b.paint_frame(nullptr, target, 3);                            // no such frame
    EXPECT_EQ(raster::dib_get_pixel(target, 15, 22), 0xFFFFFFu);
    raster::dib_free(target);
}

TEST(Buttons, OwnerOffsetFollowsAVisibleSkinnedFrame) {
    auto frame = std::make_unique<app_win_body>();
    // The raw pointer is taken before the move, which leaves `frame` empty.
    app_win_body* body = frame.get();
    app_win panel(std::move(frame));
    app_common_button_simple b(body);
    load(b, 1, 10, 20);
    EXPECT_EQ(b.get_rect(), (app_rect{10, 20, 18, 26}));  // no skin yet
    app_set_screen_size({800, 600});
    ASSERT_EQ(body->adopt_skin(strip(1, 100, 80), mask(1, 100, 80), raster::dib_create(100, 80, false, 0)),
              1);
    // The visible panel's corner is added to the button's own position: 10 + 50 = 60 and 20 + 60 =
    // 80.
    body->move_to(50, 60, nullptr);
    EXPECT_EQ(b.get_rect(), (app_rect{60, 80, 68, 86}));
    // No call on the button is needed: the owner's offset is looked up again in each get_rect().
    panel.visible = false;
    EXPECT_EQ(b.get_rect(), (app_rect{10, 20, 18, 26}));
}

TEST(Buttons, CaptionFrameTwoIsWhiteAndOnePixelLower) {
    platform::ManualClock clock;
    platform::wb::FakeSystem system(clock);
    // The system is installed globally but lives on this test's stack, so it is taken out again at
    // the end, before it is destroyed.
    app_set_system(&system);
    app_common_button_move b;
    ASSERT_EQ(b.adopt_masked(4, strip(4, 40, 20), mask(4, 40, 20), 0, 0), 1);
    const platform::wb::FontSpec font{"", 10, 700};
    b.draw_captions(&font, "ab");  // the fake draws a 10 x 10 block, centred in each frame
    packed_dib* p = b.picture();
    // Each frame is 40 x 20, so the unshifted block covers columns 15 to 24 and rows 5 to 14; x =
    // 20, 60, 100 and 140 lie inside the blocks of frames 0 to 3.
    EXPECT_EQ(raster::dib_get_pixel(p, 20, 5), 0x000000u);                    // frame 0 black from row 5
    EXPECT_EQ(raster::dib_get_pixel(p, 60, 5), 0x404040u);                    // frame 1
    // Row 5 of frame 2 still shows the strip's own grey, 40 * 3 = 120.
    EXPECT_EQ(raster::dib_get_pixel(p, 100, 5), raster::rgb(120, 120, 120));  // frame 2 starts a row lower
    EXPECT_EQ(raster::dib_get_pixel(p, 100, 6), 0xFFFFFFu);
    EXPECT_EQ(raster::dib_get_pixel(p, 140, 6), 0x808080u);
    app_set_system(nullptr);
}

TEST(Roll, PenSizeSliderCases) {
    app_common_roll roll;
    // The thumb can travel 102 - 26 - 2 * 5 = 66 pixels.
    ASSERT_EQ(roll.adopt(strip(1, 10, 10), mask(1, 10, 10), 102, 26, 268, 268, 1), 1);
    EXPECT_TRUE(roll.horizontal());
    EXPECT_EQ(roll.track_length(), 66);
    // 101 items with one to a page give the positions 0 to 100.
    roll.set_item_count(101);
    roll.set_position(50);  // (100 + 1) / 2: the half-track offset
    EXPECT_EQ(roll.offset(), 33);
    // 25 / 101 * 66 is about 16.3 and is cut to 16.
    roll.set_position(25);
    EXPECT_EQ(roll.offset(), 16);
    roll.set_position(0);
    EXPECT_EQ(roll.offset(), 0);
    roll.set_position(500);
    EXPECT_EQ(roll.position(), 100);
    EXPECT_EQ(roll.offset(), 66);
    EXPECT_EQ(roll.drag_to(33, 0), 1);
    EXPECT_EQ(roll.position(), 50);  // 50.5: a half goes down
    // At the end of the track the division gives 101, which is clamped to the last position, 100.
    EXPECT_EQ(roll.drag_to(66, 0), 1);
    EXPECT_EQ(roll.position(), 100);
    EXPECT_EQ(roll.drag_to(66, 0), 0);  // unchanged
    EXPECT_EQ(roll.drag_to(-5, 0), 1);
    EXPECT_EQ(roll.position(), 0);
    EXPECT_EQ(roll.visible_count(), 1);
}

TEST(Roll, DragsNearTheBarAndIgnoresFarMoves) {
    app_common_roll roll;
    ASSERT_EQ(roll.adopt(strip(1, 10, 10), mask(1, 10, 10), 102, 26, 268, 268, 1), 1);
    roll.set_item_count(101);
    const app_rect thumb = roll.thumb_rect();
    EXPECT_EQ(thumb, (app_rect{26, 263, 36, 273}));
    // The press lies 4 pixels right of the thumb's left edge, and that distance is kept through
    // the drag.
    ASSERT_EQ(roll.down(30, 268), 1);
    EXPECT_TRUE(roll.dragging());
    const app_rect track = roll.track_rect();
    // The pointer is accepted up to 20 pixels around the track. A refused move does not end the
    // drag, as the next call shows.
    EXPECT_EQ(roll.move(60, track.bottom + 25), 0);  // too far beside the bar
    EXPECT_EQ(roll.move(60, track.bottom + 19), 1);  // near enough: the thumb follows
    EXPECT_EQ(roll.offset(), 60 - 4 - track.left);
    EXPECT_EQ(roll.move(500, 268), 0);               // far right: outside the widened track
    EXPECT_EQ(roll.move(track.right + 10, 268), 1);  // clamped to the track
    EXPECT_EQ(roll.offset(), 66);
    EXPECT_EQ(roll.up(), 1);
    // The thumb now sits at the far end, from 92 to 102, so x = 80 meets the bare track.
    EXPECT_EQ(roll.down(80, 268), 1);  // a press on the track jumps the thumb there
    EXPECT_EQ(roll.offset(), 80 - track.left);
}

TEST(Roll, InertWhenNothingScrolls) {
    struct Case {
        const char* why;
        int end_x, count, page;
    };
    // With a 10 pixel thumb starting at 26, an end of 36 leaves a travel of 0 and an end of 30
    // leaves -6.
    const Case cases[] = {
        {"count within a page", 102, 5, 5},
        {"no items", 102, 0, 1},
        {"thumb as long as the track", 36, 50, 1},
        {"thumb longer than the track", 30, 50, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        app_common_roll roll;
        ASSERT_EQ(roll.adopt(strip(1, 10, 10), mask(1, 10, 10), c.end_x, 26, 268, 268, c.page), 1);
        roll.set_item_count(c.count);
        EXPECT_FALSE(roll.scrollable());
        EXPECT_EQ(roll.down(30, 268), 0);
        packed_dib* target = raster::dib_create(200, 300, true, 0xFFFFFF);
        roll.paint(nullptr, target);
        // This point lies where the thumb would be drawn, so white shows that an inert bar paints
        // nothing.
        EXPECT_EQ(raster::dib_get_pixel(target, 30, 268), 0xFFFFFFu);
        raster::dib_free(target);
    }
}

TEST(Roll, VerticalPageListBar) {
    app_common_roll roll;
    // Equal start and end x make the bar vertical; the end x comes before the start x in the
    // argument list.
    ASSERT_EQ(roll.adopt(strip(1, 12, 20), mask(1, 12, 20), 165, 165, 95, 429, 5), 1);
    EXPECT_FALSE(roll.horizontal());
    EXPECT_EQ(roll.track_length(), 429 - 20 - 95);
    roll.set_item_count(10);
    roll.set_position(3);
    EXPECT_EQ(roll.content_view(100, 50), (app_rect{0, 3, 100, 53}));
    EXPECT_EQ(roll.visible_count(), 5);
    // Ten items less a page of five leave 5 as the last position, so 8 is cut to 5.
    roll.set_position(8);
    EXPECT_EQ(roll.position(), 5);
}

TEST(Canvas, ColourAndMaskedPictures) {
    app_common_canvas canvas;
    // Alpha 21 is just enough for a hit but leaves only a trace of grey 40 on black, so the paint
    // check asks for any non-zero colour.
    ASSERT_EQ(canvas.adopt_skin(strip(1, 20, 10), mask(1, 20, 10, 21)), 1);
    EXPECT_EQ(canvas.hit(5, 5), 1);
    EXPECT_EQ(canvas.hit(0, 5), 0);
    EXPECT_EQ(canvas.hit(25, 5), 0);
    packed_dib* target = raster::dib_create(30, 30, true, 0);
    canvas.paint(nullptr, target);
    EXPECT_NE(raster::dib_get_pixel(target, 5, 5), 0u);
    app_common_canvas fill;
    fill.set_colour(0x0000FF, app_rect{20, 20, 25, 25});
    // The update ends before x = 22, so only columns 20 and 21 of the square are filled.
    const app_rect update{0, 0, 22, 30};
    fill.paint(&update, target);
    EXPECT_EQ(raster::dib_get_pixel(target, 21, 21), 0x0000FFu);
    EXPECT_EQ(raster::dib_get_pixel(target, 23, 21), 0u);
    raster::dib_free(target);
}
