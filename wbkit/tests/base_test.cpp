/*
 * Pins down the toolkit's base helpers: containers, text and path handling, geometry, and the
 * count of live blocks. The expected values are mostly literals worked out by hand, so they also
 * record limits and rounding that callers may depend on. The tests share no fixture, but the
 * screen size and the block counter are process-wide.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_containers.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/base/app_mem.h"
#include "wbkit/base/app_text.h"

TEST(AppQueue, AppendCopiesAndRemoveUnlinks) {
    app_queue q(sizeof(int));
    // The same loop variable is appended each time, so finding 20 at index 1 afterwards shows that
    // the queue holds copies, not addresses.
    for (int v : {10, 20, 30}) ASSERT_EQ(q.append(&v), 1);
    EXPECT_EQ(q.count(), 3);
    EXPECT_EQ(*static_cast<int*>(q.item_at(1)), 20);
    EXPECT_EQ(q.item_at(3), nullptr);
    EXPECT_EQ(q.item_at(-1), nullptr);
    EXPECT_EQ(q.remove_at(3), 0);
    // Later items move down: 10, 20, 30 becomes 10, 30, so index 1 now gives 30. An index equal to
    // the count is refused with 0, as above.
    EXPECT_EQ(q.remove_at(1), 1);
    EXPECT_EQ(*static_cast<int*>(q.item_at(1)), 30);
    EXPECT_EQ(q.remove_at(0), 1);
    EXPECT_EQ(*static_cast<int*>(q.item_at(0)), 30);
    q.clear();
    EXPECT_EQ(q.count(), 0);
    EXPECT_EQ(q.node_at(0), nullptr);
}

TEST(AppPara, SplitsSkippingEmptyPiecesAndKeepsTen) {
    app_para p;
    p.split("Arial,,Liberation Sans");
    ASSERT_EQ(p.count, 2);
    EXPECT_STREQ(p.parts[0], "Arial");
    EXPECT_STREQ(p.parts[1], "Liberation Sans");

    // Twelve pieces go in and ten stay. The last kept part is "j" alone, not the unsplit rest
    // "j,k,l".
    p.split("a,b,c,d,e,f,g,h,i,j,k,l");
    ASSERT_EQ(p.count, 10);
    EXPECT_STREQ(p.parts[9], "j");

    // A single part is cut to 511 characters, 512 bytes with its terminator.
    const std::string longer(700, 'x');
    p.split(longer.c_str());
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(std::strlen(p.parts[0]), 511u);

    // The separator counts only as a whole: the single colon in "two:three" does not split, and
    // the trailing "::" adds no empty part.
    app_para multi("::");
    multi.split("one::two:three::");
    ASSERT_EQ(multi.count, 2);
    EXPECT_STREQ(multi.parts[1], "two:three");
    // The object still held one part from the earlier split; null input must leave none rather
    // than the old result.
    p.split(nullptr);
    EXPECT_EQ(p.count, 0);
}

TEST(AppFilename, SplitsFoldersNamesAndExtensions) {
    struct Case {
        const char* path;
        const char* folder;
        const char* file;
        const char* base;
        const char* extension;
        const char* flat;
    };
    // The extension starts after the last dot of the file name, so the dot in "dir.v2/" yields
    // none. In the flat form each separator or forbidden character becomes one dash: "C:\work"
    // gives "C--work", with a dash for the colon and one for the backslash.
    const Case cases[] = {
        {"C:\\work\\pic.one.jpg", "C:\\work\\", "pic.one.jpg", "pic.one", "jpg", "C--work-pic.one.jpg"},
        {"/home/u/doc.kqb", "/home/u/", "doc.kqb", "doc", "kqb", "-home-u-doc.kqb"},
        {"name", "", "name", "name", "", "name"},
        {"dir.v2/readme", "dir.v2/", "readme", "readme", "", "dir.v2-readme"},
        {"a?b*c|d<e>\"f", "", "a?b*c|d<e>\"f", "a?b*c|d<e>\"f", "", "a-b-c-d-e--f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const app_filename f(c.path);
        EXPECT_STREQ(f.folder, c.folder);
        EXPECT_STREQ(f.file, c.file);
        EXPECT_STREQ(f.base, c.base);
        EXPECT_STREQ(f.extension, c.extension);
        EXPECT_STREQ(f.flat, c.flat);
    }
    const std::string longer(600, 'p');
    EXPECT_EQ(std::strlen(app_filename(longer.c_str()).path), 511u);
}

TEST(AppZorbpoints, GrowsInStepsAndKeepsPoints) {
    app_zorbpoints a;
    ASSERT_EQ(a.reserve(1024), 1);
    EXPECT_EQ(a.capacity(), 1024);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.append(i, -i), 1);
    // 1000 points held plus 1500 more make 2500, which takes three blocks of 1024, or 3072; 1500
    // alone would have fitted in 2048.
    ASSERT_EQ(a.reserve(1500), 1);
    EXPECT_EQ(a.capacity(), 3072);
    EXPECT_EQ(a.count(), 1000);
    EXPECT_EQ(a.buffer()[999].x, 999);
    EXPECT_EQ(a.buffer()[999].y, -999);
    // A smaller request succeeds without shrinking the buffer. Only reset brings the capacity back
    // to 1024, and it drops the points too.
    ASSERT_EQ(a.reserve(10), 1);
    EXPECT_EQ(a.capacity(), 3072);
    EXPECT_EQ(a.reserve(-1), 0);
    ASSERT_EQ(a.reset(), 1);
    EXPECT_EQ(a.count(), 0);
    EXPECT_EQ(a.capacity(), 1024);

    // A first reserve on an empty object is taken exactly, here 5. The sixth append then outgrows
    // it, and the capacity goes to a full 1024.
    app_zorbpoints exact;
    ASSERT_EQ(exact.reserve(5), 1);
    EXPECT_EQ(exact.capacity(), 5);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(exact.append(i, i), 1);
    EXPECT_EQ(exact.capacity(), 1024);
    EXPECT_EQ(exact.buffer()[5].x, 5);
    EXPECT_EQ(exact.reserve(0x7FFFFFFF), 0);  // too large: refused, unchanged
    EXPECT_EQ(exact.count(), 6);
}

TEST(AppText, CopyReplaceAndCompare) {
    char small[4] = "xyz";
    app_copy_bounded(small, sizeof small, "abcdef");
    EXPECT_STREQ(small, "abc");
    app_copy_bounded(small, 0, "q");  // size 0 writes nothing
    EXPECT_STREQ(small, "abc");

    char text[16] = "a-b-c";
    // The replacement contains the pattern, so the search has to go on behind the inserted text;
    // starting over would never finish.
    app_replace_all(text, sizeof text, "-", "--");
    EXPECT_STREQ(text, "a--b--c");
    app_replace_all(text, sizeof text, "", "zzz");  // an empty pattern changes nothing
    EXPECT_STREQ(text, "a--b--c");
    // Four dashes become twenty, which with the three letters needs 23 characters; the 16-byte
    // array keeps 15 and the terminator.
    app_replace_all(text, sizeof text, "-", "-----");  // cut to the capacity
    EXPECT_EQ(std::strlen(text), 15u);

    EXPECT_EQ(app_equal_nocase("Normal", "nORMAL"), 1);
    EXPECT_EQ(app_equal_nocase("Normal", "Norma"), 0);
    EXPECT_EQ(app_ends_with(".JPG", "pic.jpg"), 1);
    // The suffix is the first argument. Here it is longer than the text, which must give 0 and not
    // a read before the start of the text.
    EXPECT_EQ(app_ends_with("long.jpg", "g.jpg"), 0);
    char name[] = "a:b/c?d";
    app_sanitize_name(name);
    EXPECT_STREQ(name, "a-b-c-d");
}

TEST(AppText, FormatTakesOnlyDecimalConversions) {
    struct Case {
        const char* why;
        const char* format;
        std::size_t size;
        const char* want;
        int result;
    };
    char out[64];
    // The size column is the capacity passed in, terminator included. "255-0-7" needs 8 bytes, so
    // 6 gives an empty string and 0, not a cut text; "255" fits exactly in 4.
    const Case cases[] = {
        {"three values", "R:%d G:%d B:%d", sizeof out, "R:255 G:0 B:7", 1},
        {"percent sign", "%d%%", sizeof out, "255%", 1},
        {"string conversion stays literal", "%s and %n %x", sizeof out, "%s and %n %x", 1},
        {"more conversions than values", "%d %d %d %d %d", sizeof out, "255 0 7 %d %d", 1},
        {"too long for the destination", "%d-%d-%d", 6, "", 0},
        {"exactly fits", "%d", 4, "255", 1},
        {"trailing percent", "100%", sizeof out, "100%", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The filler replaces the previous case's text, so an output left unwritten or
        // unterminated cannot pass by accident.
        std::memset(out, 'X', sizeof out);
        EXPECT_EQ(app_format_bounded(out, c.size, c.format, 255, 0, 7), c.result);
        EXPECT_STREQ(out, c.want);
    }
    // Separate from the destination's size there is a limit of 1023 characters: the 2048-byte
    // buffer has room for more, yet the text is cut there and the result is still 1.
    const std::string huge(5000, 'a');
    char big[2048];
    EXPECT_EQ(app_format_bounded(big, sizeof big, huge.c_str(), 1), 1);
    EXPECT_EQ(std::strlen(big), 1023u);
}

TEST(AppText, ParsesColourTexts) {
    // Red sits in the low byte and blue in the third, so full red is 0x0000FF.
    EXPECT_EQ(app_parse_rgb("255,0,0"), 0x0000FFu);
    EXPECT_EQ(app_parse_rgb("0,0,255"), 0xFF0000u);
    EXPECT_EQ(app_parse_rgb("1,2"), 0u);
    EXPECT_EQ(app_parse_rgb(""), 0u);
    // Each value keeps only its low 8 bits: 256 becomes 0, 257 becomes 1 and -1 becomes 255,
    // giving red 00, green 01, blue FF. Spaces around a number do no harm.
    EXPECT_EQ(app_parse_rgb("256, 257 ,-1"), 0xFF0100u);
    // Fixes no particular value for a number too large for an integer, only that the call returns
    // and gives the same result twice.
    EXPECT_EQ(app_parse_rgb("99999999999999999999,1,1"), app_parse_rgb("99999999999999999999,1,1"));
    EXPECT_EQ(app_parse_rgb(",,"), 0u);
}

TEST(AppText, ConvertsToTheEightBitEncoding) {
    // Valid UTF-8 passes through unchanged, while the stray byte FF becomes a question mark. The
    // caller owns the returned block and releases it with app_mem_free.
    char* a = app_utf8_to_ansi("gr\xC3\xBC\xC3\x9F \xFF!");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a, "gr\xC3\xBC\xC3\x9F ?!");
    app_mem_free(a);
    // The surrogate pair is joined into one four-byte character; the lone surrogate at the end
    // becomes a question mark.
    char* w = app_wide_to_ansi(u"\u00FCx\U0001F600\xD800");
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w, "\xC3\xBCx\xF0\x9F\x98\x80?");
    app_mem_free(w);
    EXPECT_EQ(app_wide_to_ansi(nullptr), nullptr);
    // "a" takes one byte, the umlaut two and the terminator one, so 4 bytes are needed. With 3 the
    // whole umlaut is dropped and 0 reports the cut.
    char buffer[3];
    EXPECT_EQ(app_wide_to_ansi_into(sizeof buffer, u"a\u00FC", buffer), 0);  // never half a character
    EXPECT_STREQ(buffer, "a");
}

TEST(AppGeometry, RectsAnchorsAndAngles) {
    const app_rect r{10, 20, 30, 40};
    EXPECT_EQ(app_point_in_rect(r, 10, 20), 1);
    // Right and bottom are exclusive: x = 30 and y = 40 already lie outside.
    EXPECT_EQ(app_point_in_rect(r, 30, 20), 0);
    EXPECT_EQ(app_point_in_rect(r, 10, 40), 0);
    // An empty accumulator takes over the first rectangle as it is. Had its zeros counted as a
    // point, the top would end up 0 instead of 20.
    app_rect acc{};
    app_union_into(r, acc);
    app_union_into({0, 50, 5, 60}, acc);
    EXPECT_EQ(acc, (app_rect{0, 20, 30, 60}));
    // Horizontally the middle, (10 + 30) / 2 = 20; vertically 2 pixels below the bottom, 40 + 2 =
    // 42.
    EXPECT_EQ(app_hint_anchor(r), (app_point{20, 42}));

    const float pi = 3.14159265f;
    EXPECT_FLOAT_EQ(app_vector_angle(0, 0), 0.0f);
    // Angles run from 0 up to 2 pi, so a negative y gives 7 pi / 4 here and not -pi / 4.
    EXPECT_NEAR(app_vector_angle(1, -1), 2 * pi - pi / 4, 1e-5);
    EXPECT_NEAR(app_vector_angle(1, 1), pi / 4, 1e-6);
    EXPECT_NEAR(app_vector_angle(-1, 1), 3 * pi / 4, 1e-5);
    EXPECT_NEAR(app_vector_angle(-1, -1), 5 * pi / 4, 1e-5);
    EXPECT_FLOAT_EQ(app_vector_angle(0, 5), 1.5707963f);
    EXPECT_FLOAT_EQ(app_vector_angle(0, -5), 4.712389f);
    EXPECT_FLOAT_EQ(app_vector_angle(-3, 0), 3.1415925f);
    EXPECT_FLOAT_EQ(app_vector_angle(3, 0), 0.0f);

    const app_size client{800, 600};
    EXPECT_EQ(app_anchor_x({app_anchor_kind::offset, 5}, &client), 5);
    EXPECT_EQ(app_anchor_x({app_anchor_kind::from_end, -194}, &client), 606);
    EXPECT_EQ(app_anchor_y({app_anchor_kind::from_centre, -290}, &client), 10);
    // With a null client the anchors are measured against this size: 768 - 30 = 738.
    app_set_screen_size({1024, 768});
    EXPECT_EQ(app_anchor_y({app_anchor_kind::from_end, -30}, nullptr), 738);
    const app_anchor box[4] = {{app_anchor_kind::from_end, -10},
                               {app_anchor_kind::offset, 50},
                               {app_anchor_kind::offset, 10},
                               {app_anchor_kind::offset, 5}};
    // The first two anchors come to (790, 50) and the last two to (10, 5); the result has the
    // latter as left and top.
    EXPECT_EQ(app_anchor_rect(box, &client), (app_rect{10, 5, 790, 50}));
}

TEST(AppGeometry, SlidePathDeceleratesToTheEnd) {
    struct Case {
        int x0, y0, x1, y1;
        int points;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 2},    {0, 0, 2, 0, 2},  {0, 0, 3, 0, 2},     {0, 0, 30, 0, 11},
        {0, 0, 0, -39, 14}, {0, 0, 40, 0, 7}, {5, 10, 5, -290, 7}, {100, 100, -200, 500, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
        app_point pts[APP_SLIDE_MAX_POINTS] = {};
        // Without an array the function only counts. The count is checked against the array's
        // capacity before the second call writes the points.
        const int n = app_slide_path(nullptr, c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(n, c.points);
        ASSERT_LE(n, APP_SLIDE_MAX_POINTS);
        ASSERT_EQ(app_slide_path(pts, c.x0, c.y0, c.x1, c.y1), n);
        EXPECT_EQ(pts[0], (app_point{c.x0, c.y0}));
        EXPECT_EQ(pts[n - 1], (app_point{c.x1, c.y1}));
        // Each step is no longer than the one before it: the motion slows down.
        double last = 1e9;
        // The final step is left out because it lands on the exact end point. The 1.5 allows for
        // rounding to whole pixels, which can make a step slightly longer than the one before.
        for (int i = 1; i + 1 < n; ++i) {
            const double step = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
            EXPECT_LE(step, last + 1.5);
            last = step;
        }
    }
    app_point pts[APP_SLIDE_MAX_POINTS];
    app_slide_path(pts, 0, 0, 30, 0);
    EXPECT_EQ(pts[1], (app_point{6, 0}));  // v = 6, deceleration 6/10/2 = 0.3 per step squared
    // After two steps 2 * 6 - 0.3 * 4 = 10.8, rounded to 11; after one, 6 - 0.3 = 5.7 rounds to 6.
    EXPECT_EQ(pts[2], (app_point{11, 0}));
    app_slide_path(pts, 0, 0, 0, 300);
    EXPECT_EQ(pts[1], (app_point{0, 92}));  // v = 100, 100 - 100/6/2 = 91.67
}

TEST(AppMem, ToolkitBlocksAreCounted) {
    // Taken as a baseline, so blocks already alive elsewhere in the process do not affect the
    // result.
    const auto before = raster::g_dib_live_blocks.load();
    {
        app_zorbpoints a;
        ASSERT_EQ(a.reset(), 1);
        app_queue q;
        void* p = &a;
        ASSERT_EQ(q.append(&p), 1);
        EXPECT_EQ(raster::g_dib_live_blocks.load(), before + 3);
    }
    // Read after the inner scope has closed, when both destructors have run; a block they left
    // behind would show up here.
    EXPECT_EQ(raster::g_dib_live_blocks.load(), before);
}
