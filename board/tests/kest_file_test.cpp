#include "board/document/kest_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "board/tests/notify_recorder.h"
#include "board/view/kest_file_canvas.h"

namespace board {
namespace {

constexpr platform::WindowId WINDOW = 3;
constexpr raster::COLORREF INK = 0;

struct Board {
    Board() : doc(setup()) {
        desktop.init();
        desktop.attach(WINDOW, 64, 48);
        doc.init();
        doc.attach_window(WINDOW);
    }
    document_setup setup() {
        document_setup s;
        s.make_view = [this] { return make_file_canvas(&desktop, &notify); };
        s.notify = &notify;
        s.screen_width = 64;
        s.screen_height = 48;
        s.file_text = [this](const char* key) { return std::string(key) + ":" + templates; };
        return s;
    }
    // A stroke: the undo step first, then one ink pixel per stroke, in a row of its own.
    void stroke(int n) {
        ASSERT_EQ(doc.record_undo(), 1);
        draw_layer_set_pixel(*doc.current_drawing_layer(), n, 0, INK, 1.0f);
    }
    bool has_stroke(int n) const {
        return raster::dib_get_pixel(doc.current_drawing_layer()->alpha, n, 0) == 255;
    }
    int undo_all() {
        int steps = 0;
        while (doc.undo()) ++steps;
        return steps;
    }

    kest_desktop desktop;
    testing::NotifyRecorder notify;
    std::string templates = "%d%%";
    kest_file doc;
};

TEST(KestFileUndo, OneStrokeUndoAndRedo) {
    Board b;
    b.stroke(1);
    EXPECT_EQ(b.doc.can_undo(), 1);
    ASSERT_EQ(b.doc.undo(), 1);
    EXPECT_FALSE(b.has_stroke(1));
    EXPECT_EQ(b.doc.can_undo(), 0);
    EXPECT_EQ(b.doc.can_redo(), 1);
    ASSERT_EQ(b.doc.redo(), 1);
    EXPECT_TRUE(b.has_stroke(1));
    EXPECT_EQ(b.doc.redo(), 0);
}

TEST(KestFileUndo, DrawingAfterUndoEndsRedo) {
    Board b;
    for (int i = 1; i <= 3; ++i) b.stroke(i);
    ASSERT_EQ(b.doc.undo(), 1);
    ASSERT_EQ(b.doc.undo(), 1);
    EXPECT_TRUE(b.has_stroke(1));
    EXPECT_FALSE(b.has_stroke(2));
    b.stroke(4);
    EXPECT_EQ(b.doc.can_redo(), 0);
    EXPECT_EQ(b.doc.redo(), 0);
    EXPECT_EQ(b.undo_all(), 2);
    EXPECT_FALSE(b.has_stroke(1));
}

TEST(KestFileUndo, TenStepsPerPage) {
    Board b;
    for (int i = 1; i <= 11; ++i) b.stroke(i);
    EXPECT_EQ(b.undo_all(), 10);
    EXPECT_TRUE(b.has_stroke(1));  // the eleventh undo is refused: stroke 1 stays
    EXPECT_FALSE(b.has_stroke(2));
}

TEST(KestFileUndo, LeastRecentlyUsedOtherPageIsEvicted) {
    struct Case {
        int on_a, on_b, then_b;
        bool a_kept;
        int b_steps;
    };
    // 5 + 5 reach the budget of 10: the next step on B drops A. 9 + 1 do not; the next one does.
    const Case cases[] = {{5, 5, 1, false, 6}, {9, 1, 0, true, 1}, {9, 1, 1, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.on_a << "+" << c.on_b << "+" << c.then_b);
        Board b;
        b.doc.pages()->add_page(page_position::AtEnd);
        const std::int32_t a = b.doc.pages()->page(0)->id, bb = b.doc.pages()->page(1)->id;
        b.doc.pages()->select_page(0);
        for (int i = 0; i < c.on_a; ++i) b.stroke(i);
        b.doc.pages()->select_page(1);
        for (int i = 0; i < c.on_b + c.then_b; ++i) b.stroke(i);
        EXPECT_EQ(b.doc.undo_store()->find(a) != nullptr, c.a_kept);
        EXPECT_EQ(b.doc.undo_store()->find(bb)->ring->undoable(), c.b_steps);
    }
}

TEST(KestFileUndo, DeletingAPageDropsItsHistory) {
    Board b;
    b.doc.pages()->add_page(page_position::AtEnd);
    const std::int32_t first = b.doc.pages()->page(0)->id, second = b.doc.pages()->page(1)->id;
    b.doc.pages()->select_page(0);
    b.stroke(1);
    b.doc.pages()->select_page(1);
    b.stroke(2);
    b.notify.posts.clear();
    b.doc.pages()->delete_page();
    EXPECT_EQ(b.doc.undo_store()->find(second), nullptr);
    EXPECT_NE(b.doc.undo_store()->find(first), nullptr);
    EXPECT_EQ(b.notify.keys().front(), NOTIFY_UNDO);
}

TEST(KestFileUndo, UndoRestoresInkOnly) {
    Board b;
    b.stroke(1);
    raster::packed_dib* bg = raster::dib_create(64, 48, true, raster::rgb(0, 90, 0));
    b.doc.pages()->set_page_background(bg);
    raster::dib_free(bg);
    ASSERT_EQ(b.doc.undo(), 1);
    EXPECT_FALSE(b.has_stroke(1));
    EXPECT_NE(b.doc.pages()->current_page()->back->picture, nullptr);
}

TEST(KestFile, FailedOpenEmptiesUndoButKeepsUnsavedInk) {
    // A missing file, a document cut short after its header, and a picture that does not decode.
    const auto folder = std::filesystem::temp_directory_path() / "board_kest_file_open";
    std::filesystem::create_directories(folder);
    const std::string cut = (folder / "cut.kqb").string(), junk = (folder / "junk.bmp").string();
    {
        std::FILE* f = std::fopen(cut.c_str(), "wb");
        const unsigned char header[] = {0x21, 0x01, 64, 0, 0, 0, 48, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1};
        std::fwrite(header, 1, sizeof header, f);
        std::fclose(f);
        f = std::fopen(junk.c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    for (const std::string& path : {std::string("/nonexistent/lesson.kqb"), cut, junk}) {
        SCOPED_TRACE(path);
        Board b;
        b.stroke(1);
        b.doc.set_modified(true);
        const std::int32_t page = b.doc.pages()->current_page_id();
        EXPECT_EQ(b.doc.open(path.c_str()), 0);
        EXPECT_EQ(b.doc.can_undo(), 0);
        EXPECT_EQ(b.doc.pages()->current_page_id(), page);
        EXPECT_TRUE(b.has_stroke(1));
        EXPECT_TRUE(b.doc.dirty());
    }
    std::filesystem::remove_all(folder);
}

TEST(KestFile, FailedSaveKeepsTheDocumentDirty) {
    Board b;
    b.stroke(1);
    b.doc.set_modified(true);
    EXPECT_EQ(b.doc.save("/nonexistent/folder/lesson.kqb"), 0);
    EXPECT_TRUE(b.doc.dirty());
    const auto path = std::filesystem::temp_directory_path() / "board_kest_file_save.kqb";
    EXPECT_EQ(b.doc.save(path.c_str()), 1);
    EXPECT_FALSE(b.doc.dirty());
    b.doc.set_modified(true);
    EXPECT_EQ(b.doc.open(path.c_str()), 1);
    EXPECT_FALSE(b.doc.dirty());
    EXPECT_TRUE(b.has_stroke(1));
    std::filesystem::remove(path);
}

TEST(KestFile, ZoomLabel) {
    Board b;
    char label[kest_file::ZOOM_LABEL_BYTES];
    b.doc.zoom_label(label, sizeof label);
    EXPECT_STREQ(label, "zoomin:100%");
    auto& view = static_cast<kest_file_canvas&>(*b.doc.view());
    view.zoom_at(10, 10, zoom_direction::In);
    b.doc.zoom_label(label, sizeof label);
    EXPECT_STREQ(label, "zoomin:200%");
    view.set_view(-2, 0, 0);
    b.doc.zoom_label(label, sizeof label);
    EXPECT_STREQ(label, "zoomout:200%");
    b.templates = "%s %n %d %d";  // only the first %d is a value; the rest stays text
    b.doc.zoom_label(label, sizeof label);
    EXPECT_STREQ(label, "zoomout:%s %n 200 %d");
}

TEST(KestFile, RepaintShowsTheInk) {
    Board b;
    draw_layer_set_pixel(*b.doc.current_drawing_layer(), 5, 6, raster::rgb(200, 0, 0), 1.0f);
    b.doc.pages()->invalidate_page(-1);
    b.doc.repaint_rect(nullptr);
    EXPECT_EQ(raster::dib_get_pixel(b.desktop.dib(), 5, 6), raster::rgb(200, 0, 0));
    EXPECT_EQ(raster::dib_get_pixel(b.desktop.dib(), 7, 6), 0xFFFFFFu);
    EXPECT_EQ(b.doc.client_to_page_x(5, 6), 5);
    EXPECT_EQ(b.doc.page_to_client_y(5, 6), 6);
}

}  // namespace
}  // namespace board
