#include "platform/uinput/touch_report_translator.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <vector>

#include "platform/debug_log.h"
#include "report_bytes.h"

using platform::InputEvent;
using platform::ReportVerdict;
using platform::TouchReportTranslator;
using namespace vt_test;

namespace {

using Events = std::vector<InputEvent>;

constexpr InputEvent SYN{EV_SYN, SYN_REPORT, 0};
InputEvent slot(int s) {
    return {EV_ABS, ABS_MT_SLOT, s};
}
InputEvent track(int id) {
    return {EV_ABS, ABS_MT_TRACKING_ID, id};
}
InputEvent mx(int v) {
    return {EV_ABS, ABS_MT_POSITION_X, v};
}
InputEvent my(int v) {
    return {EV_ABS, ABS_MT_POSITION_Y, v};
}
InputEvent major(int v) {
    return {EV_ABS, ABS_MT_TOUCH_MAJOR, v};
}
InputEvent touch_key(int v) {
    return {EV_KEY, BTN_TOUCH, v};
}
InputEvent ax(int v) {
    return {EV_ABS, ABS_X, v};
}
InputEvent ay(int v) {
    return {EV_ABS, ABS_Y, v};
}

struct Translator {
    TouchReportTranslator t;
    Events touch, pointer;
    ReportVerdict feed(const Report& r) {
        touch.clear();
        pointer.clear();
        return t.translate(r, touch, pointer);
    }
};

TEST(TouchReportTranslator, DownMoveUpOnOneContact) {
    Translator run;
    EXPECT_EQ(run.feed(touch({{7, 0, 100, 200, 12, 30}})), ReportVerdict::Touch);
    EXPECT_EQ(run.touch,
              (Events{slot(0), track(0), mx(100), my(200), major(30), touch_key(1), ax(100), ay(200), SYN}));
    EXPECT_TRUE(run.pointer.empty());

    run.feed(touch({{7, 0, 110, 205, 12, 12}}));
    EXPECT_EQ(run.touch, (Events{slot(0), mx(110), my(205), major(12), ax(110), ay(205), SYN}));

    run.feed(touch({{6, 0, 110, 205, 12, 12}}));
    EXPECT_EQ(run.touch, (Events{slot(0), track(-1), touch_key(0), SYN}));

    // A second lift is no news, but the report still ends a frame.
    run.feed(touch({{6, 0, 110, 205, 12, 12}}));
    EXPECT_EQ(run.touch, (Events{SYN}));

    // The next touch on the slot is a new contact with a new tracking id.
    run.feed(touch({{7, 0, 1, 2}}));
    EXPECT_EQ(run.touch,
              (Events{slot(0), track(1), mx(1), my(2), major(0), touch_key(1), ax(1), ay(2), SYN}));
}

TEST(TouchReportTranslator, SecondContactWhileFirstIsDown) {
    Translator run;
    run.feed(touch({{7, 0, 10, 20}}));
    run.feed(touch({{7, 1, 30, 40}}));
    EXPECT_EQ(run.touch, (Events{slot(1), track(1), mx(30), my(40), major(0), ax(10), ay(20), SYN}));
    EXPECT_TRUE(run.t.slot_down(0));
    EXPECT_TRUE(run.t.slot_down(1));

    // Lifting the first moves the single-touch axes to the one left; BTN_TOUCH stays.
    run.feed(touch({{6, 0, 10, 20}}));
    EXPECT_EQ(run.touch, (Events{slot(0), track(-1), ax(30), ay(40), SYN}));

    // Two records in one report, the four contacts over two reports.
    run.feed(touch({{7, 2, 50, 60}, {7, 3, 70, 80}}));
    EXPECT_EQ(run.touch, (Events{slot(2), track(2), mx(50), my(60), major(0), slot(3), track(3), mx(70),
                                 my(80), major(0), ax(30), ay(40), SYN}));
}

TEST(TouchReportTranslator, ShortFormCarriesNoSize) {
    Translator run;
    EXPECT_EQ(run.feed(short_touch({{7, 0, 4095, 0}, {7, 1, 0, 4095}})), ReportVerdict::Touch);
    EXPECT_EQ(run.touch, (Events{slot(0), track(0), mx(4095), my(0), slot(1), track(1), mx(0), my(4095),
                                 touch_key(1), ax(4095), ay(0), SYN}));
}

TEST(TouchReportTranslator, ImpossibleIdsAreDroppedAndLogged) {
    platform::ScopedCapture log;
    Translator run;
    run.feed(touch({{7, 200, 10, 20}, {7, 4, 1, 1}}));
    EXPECT_EQ(run.touch, (Events{SYN}));
    EXPECT_TRUE(log.contains("contact id 200 dropped"));
    EXPECT_TRUE(log.contains("contact id 4 dropped"));
}

TEST(TouchReportTranslator, ValuesPastTheAxisAreHeldAtItsEdge) {
    Translator run;
    run.feed(touch({{7, 0, 0xFFFF, 5000, 9000, 1}}));
    EXPECT_EQ(run.touch, (Events{slot(0), track(0), mx(4095), my(4095), major(4095), touch_key(1), ax(4095),
                                 ay(4095), SYN}));
}

TEST(TouchReportTranslator, MouseFormDrivesThePointer) {
    Translator run;
    EXPECT_EQ(run.feed(mouse(0x01, 100, 200, 0)), ReportVerdict::Pointer);
    EXPECT_TRUE(run.touch.empty());
    EXPECT_EQ(run.pointer, (Events{{EV_ABS, ABS_X, 100}, {EV_ABS, ABS_Y, 200}, {EV_KEY, BTN_LEFT, 1}, SYN}));

    run.feed(mouse(0x02, 100, 200, -1));
    EXPECT_EQ(run.pointer, (Events{{EV_ABS, ABS_X, 100},
                                   {EV_ABS, ABS_Y, 200},
                                   {EV_KEY, BTN_LEFT, 0},
                                   {EV_KEY, BTN_RIGHT, 1},
                                   {EV_REL, REL_WHEEL, -1},
                                   SYN}));

    run.feed(mouse(0x04, 9999, 1, 3));
    EXPECT_EQ(run.pointer, (Events{{EV_ABS, ABS_X, 4095},
                                   {EV_ABS, ABS_Y, 1},
                                   {EV_KEY, BTN_RIGHT, 0},
                                   {EV_KEY, BTN_MIDDLE, 1},
                                   {EV_REL, REL_WHEEL, 3},
                                   SYN}));
}

TEST(TouchReportTranslator, RejectsWhatIsNotAReport) {
    struct Case {
        const char* why;
        std::vector<std::uint8_t> bytes;
    };
    const Report good = touch({{7, 0, 1, 1}});
    auto with = [&](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b(good.begin(), good.end());
        b[at] = v;
        return b;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"one byte long",
         [&] {
             std::vector<std::uint8_t> b(good.begin(), good.end());
             b.push_back(0);
             return b;
         }()},
        {"other report id", with(0, 3)},
        {"unknown form", with(1, 0x15)},
        {"three contacts", with(23, 3)},
        {"short form with three contacts",
         [&] {
             Report r = short_touch({{7, 0, 1, 1}});
             r[15] = 3;
             return std::vector<std::uint8_t>(r.begin(), r.end());
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Translator run;
        EXPECT_EQ(run.t.translate(c.bytes, run.touch, run.pointer), ReportVerdict::Rejected);
        EXPECT_TRUE(run.touch.empty());
        EXPECT_TRUE(run.pointer.empty());
        EXPECT_FALSE(run.t.slot_down(0));
    }
}

TEST(TouchReportTranslator, ReleaseAllReturnsToNeutral) {
    Translator run;
    run.feed(touch({{7, 1, 10, 20}, {7, 3, 30, 40}}));
    run.feed(mouse(0x05, 1, 1, 0));
    Events touch_out, pointer_out;
    run.t.release_all(touch_out, pointer_out);
    EXPECT_EQ(touch_out, (Events{slot(1), track(-1), slot(3), track(-1), touch_key(0), SYN}));
    EXPECT_EQ(pointer_out, (Events{{EV_KEY, BTN_LEFT, 0}, {EV_KEY, BTN_MIDDLE, 0}, SYN}));

    touch_out.clear(), pointer_out.clear();
    run.t.release_all(touch_out, pointer_out);
    EXPECT_TRUE(touch_out.empty());
    EXPECT_TRUE(pointer_out.empty());
}

}  // namespace
