/*
 * Checks contact scripts from text to point reports: which lines are accepted, what a refusal says
 * and which steps an accepted script becomes. Scripts are mostly given inline and parsed for an
 * 800 by 600 device; the file tests write their own scripts to a temporary folder. The step tests
 * pass the parsed script on to script_steps and unpack the resulting frames with small helpers, so
 * they check the bytes a host would receive. One test needs an environment variable to find the
 * demo script.
 */
#include "tools/simdevice/contact_script.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sim;

namespace {

ScriptResult parse(std::string_view text) {
    return parse_contact_script(text, 800, 600);
}

// Byte 7 holds both numbers: 0x21 means two pens down and the report of place 1.
int pens(const Frame& f) {
    return f[7] >> 4;
}
int place(const Frame& f) {
    return f[7] & 0x0F;
}
// Joins the high and low byte into eighths of a unit, so expected values are script coordinates
// times 8.
int x8(const Frame& f) {
    return (f[8] << 8) | f[9];
}
int y8(const Frame& f) {
    return (f[10] << 8) | f[11];
}

}  // namespace

// The text mixes both line endings, a tab, leading blanks and a last line without a newline. The
// comment and the empty line give no entry, so seven lines of text leave five.
TEST(ContactScript, ReadsLinesCommentsAndFractions) {
    const ScriptResult r = parse(
        "# a stroke\r\n"
        "\n"
        "0 0 100 200 down   # touch\r\n"
        "  10\t0 100.5 200.125 move\n"
        "20 1 800 600 down\n"
        "20 0 0 0 up\n"
        "30 1 799.99 0 up");
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.script.lines.size(), 5u);
    const ContactLine& m = r.script.lines[1];
    EXPECT_EQ(m.time_ms, 10u);
    EXPECT_EQ(m.id, 0);
    // 100.5 * 8 = 804, and 200.125 * 8 = 1601 below; both are exact in eighths.
    EXPECT_EQ(m.x8, 804);
    EXPECT_EQ(m.y8, 1601);
    EXPECT_EQ(m.event, ContactEvent::Move);
    EXPECT_EQ(r.script.lines[2].x8, 6400);
    EXPECT_EQ(r.script.lines[3].event, ContactEvent::Up);
    // 799.99 * 8 = 6399.92, which would be 6399 if it were cut off instead.
    EXPECT_EQ(r.script.lines[4].x8, 6400);  // rounded to the nearest eighth
}

TEST(ContactScript, RefusesABadLineWithItsNumberAndWhy) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"0 0 10 10 down\n0 0 10 10\n", 2, "expected <time ms>"},
        {"0 0 10 10 down extra\n", 1, "expected <time ms>"},
        {"-5 0 10 10 down\n", 1, "time '-5'"},
        {"1.5 0 10 10 down\n", 1, "whole number"},
        {"99999999999 0 10 10 down\n", 1, "time '99999999999'"},
        {"10 0 10 10 down\n5 0 10 10 move\n", 2, "comes before"},
        {"0 4 10 10 down\n", 1, "contact id '4' is not one of 0..3"},
        {"0 7 10 10 down\n", 1, "contact id '7'"},
        {"0 x 10 10 down\n", 1, "contact id 'x'"},
        {"0 0 801 10 down\n", 1, "x '801' is outside the device range 0..800"},
        {"0 0 800.2 10 down\n", 1, "x '800.2'"},
        {"0 0 -1 10 down\n", 1, "x '-1'"},
        {"0 0 10 601 down\n", 1, "y '601' is outside the device range 0..600"},
        {"0 0 10 1e3 down\n", 1, "y '1e3'"},
        {"0 0 10. 10 down\n", 1, "x '10.'"},
        {"0 0 10 10 press\n", 1, "event 'press' is not down, move or up"},
        {"0 0 10 10 down\n5 0 10 10 down\n", 2, "contact 0 is down already"},
        {"0 0 10 10 move\n", 1, "contact 0 is not down"},
        {"0 0 10 10 down\n5 0 10 10 up\n6 0 10 10 up\n", 3, "contact 0 is not down"},
        {"# nothing\n\n", 0, "no contact lines"},
        {"", 0, "no contact lines"},
    };
    // The checks are EXPECTs, so one failing case does not hide the others, and the trace shows
    // which script failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ScriptResult r = parse(c.text);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.script.lines.empty()) << "nothing of a refused script is kept";
        EXPECT_EQ(r.line, c.line);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
}

TEST(ContactScript, ErrorTextNamesTheFileAndLine) {
    ScriptResult r = parse("0 0 10 10 down\n0 9 1 1 move\n");
    EXPECT_EQ(script_error_text("demo.contacts", r), "demo.contacts:2: contact id '9' is not one of 0..3");
    // An empty script is a fault of the whole file, so the text carries no line number.
    r = parse("");
    EXPECT_EQ(script_error_text("empty.contacts", r), "empty.contacts: the script holds no contact lines");
}

TEST(ContactScript, LoadsAFileAndRefusesAMissingOrHugeOne) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "contact_script_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path good = dir / "good.contacts";
    // The temporary stream is closed at the end of this statement, so the script is on disk before
    // it is loaded.
    std::ofstream(good) << "0 0 1 1 down\n10 0 1 1 up\n";
    EXPECT_TRUE(load_contact_script(good, 800, 600).ok);

    const ScriptResult missing = load_contact_script(dir / "missing.contacts", 800, 600);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.line, 0);
    EXPECT_EQ(script_error_text(dir / "missing.contacts", missing),
              (dir / "missing.contacts").string() + ": no such file");
    EXPECT_FALSE(load_contact_script(dir, 800, 600).ok);  // a folder

    const std::filesystem::path huge = dir / "huge.contacts";
    {
        // The inner block closes the stream, which writes out the rest of the file before its size
        // matters.
        std::ofstream out(huge);
        const std::string comment(1023, '#');
        // Each line is 1023 characters and a newline, 1024 bytes. The limit is 1024 such lines and
        // the <= writes 1025, just over it.
        for (std::uintmax_t n = 0; n <= SCRIPT_MAX_BYTES / 1024; ++n) out << comment << '\n';
    }
    const ScriptResult big = load_contact_script(huge, 800, 600);
    EXPECT_FALSE(big.ok);
    // The file holds only comments, so it would be refused even without a size limit; the message
    // shows that the size was the reason.
    EXPECT_NE(big.message.find("larger than"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The point (1000, 700) fits 1024 by 768 but is outside 800 by 600 on both axes.
TEST(ContactScript, DeviceRangeComesFromTheCaller) {
    EXPECT_TRUE(parse_contact_script("0 0 1000 700 down\n", 1024, 768).ok);
    EXPECT_FALSE(parse_contact_script("0 0 1000 700 down\n", 800, 600).ok);
}

// Five lines at four different times make four steps, because the two lines at 25 ms share one.
TEST(ContactScript, StepsReportEveryContactDownAndRepeatHeldOnes) {
    const ScriptResult r = parse(
        "0 2 100 100 down\n"
        "25 0 300 300 down\n"
        "25 2 110 100 move\n"
        "40 2 120 100 up\n"
        "60 0 300 310 up\n");
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<ReportStep> steps = script_steps(r.script);
    ASSERT_EQ(steps.size(), 4u);

    // 0 ms: contact 2 alone, held until 25 ms.
    EXPECT_EQ(steps[0].time_us, 0u);
    ASSERT_EQ(steps[0].reports.size(), 1u);
    EXPECT_EQ(pens(steps[0].reports[0]), 1);
    EXPECT_EQ(place(steps[0].reports[0]), 0);
    EXPECT_EQ(x8(steps[0].reports[0]), 800);
    EXPECT_EQ(steps[0].held.size(), 1u);
    EXPECT_EQ(steps[0].repeat_us, SCRIPT_FRAME_MS * 1000);

    // 25 ms: both, in contact order, two pens each; both held.
    ASSERT_EQ(steps[1].reports.size(), 2u);
    EXPECT_EQ(pens(steps[1].reports[0]), 2);
    EXPECT_EQ(place(steps[1].reports[0]), 0);
    EXPECT_EQ(x8(steps[1].reports[0]), 2400);  // contact 0
    // The place is the rank among the contacts down, not the id: contact 2 had place 0 while alone
    // and moves to 1 once contact 0 is down.
    EXPECT_EQ(place(steps[1].reports[1]), 1);
    EXPECT_EQ(x8(steps[1].reports[1]), 880);  // contact 2
    EXPECT_EQ(steps[1].held.size(), 2u);

    // 40 ms: contact 2's last report beside contact 0; afterwards only contact 0 is held.
    ASSERT_EQ(steps[2].reports.size(), 2u);
    EXPECT_EQ(x8(steps[2].reports[1]), 960);
    ASSERT_EQ(steps[2].held.size(), 1u);
    EXPECT_EQ(pens(steps[2].held[0]), 1);
    // No line names contact 0 at 40 ms, so it is held at its last position, 300 * 8 = 2400.
    EXPECT_EQ(y8(steps[2].held[0]), 2400);

    // 60 ms: contact 0 goes up; nothing follows.
    ASSERT_EQ(steps[3].reports.size(), 1u);
    // The up line's own position is reported: 310 * 8 = 2480, not the 2400 held before.
    EXPECT_EQ(y8(steps[3].reports[0]), 2480);
    EXPECT_TRUE(steps[3].held.empty());
    for (const ReportStep& s : steps)
        for (const Frame& f : s.reports) EXPECT_EQ(f[12], frame_checksum(f.data()));
}

// Four lines at one time make one step with a report for each contact. Contact i lies at i + 1
// units, so its x is 8 * (i + 1) eighths.
TEST(ContactScript, FourContactsAtOnce) {
    const ScriptResult r = parse("0 0 1 1 down\n0 1 2 2 down\n0 2 3 3 down\n0 3 4 4 down\n");
    ASSERT_TRUE(r.ok);
    const std::vector<ReportStep> steps = script_steps(r.script);
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_EQ(steps[0].reports.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pens(steps[0].reports[static_cast<std::size_t>(i)]), 4);
        EXPECT_EQ(place(steps[0].reports[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(x8(steps[0].reports[static_cast<std::size_t>(i)]), 8 * (i + 1));
    }
}

TEST(ContactScript, TheShippedDemoIsAValidScript) {
    const char* source = std::getenv("QB_SOURCE_DIR");
    // Without the variable the test fails here and does not go on to build a path from a null
    // pointer.
    ASSERT_NE(source, nullptr);
    const ScriptResult r =
        load_contact_script(std::filesystem::path(source) / "tools/simdevice/demo.contacts", 800, 600);
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    EXPECT_GT(r.script.lines.size(), 100u);
    int downs = 0;
    // The comparison adds 1 for each down line, which counts the strokes.
    for (const ContactLine& l : r.script.lines) downs += l.event == ContactEvent::Down;
    EXPECT_GE(downs, 2) << "a star and a circle, each its own stroke";
}
