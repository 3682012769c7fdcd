#include "board/desk/kest_copyscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/document/kest_file.h"
#include "board/tests/notify_recorder.h"
#include "platform/gfx/fake_gfx.h"

namespace board {
namespace {

constexpr std::uint32_t VK_NEXT = 0x22;

class RecordingHost : public capture_host {
public:
    bool has_main_window() const override { return window; }
    void show_main_window(bool shown) override { calls.push_back(shown ? "show" : "hide"); }
    void send_key(std::uint32_t vk) override { calls.push_back("key " + std::to_string(vk)); }
    void wait_ms(int ms) override { calls.push_back("wait " + std::to_string(ms)); }
    void invalidate_main_window() override { calls.push_back("invalidate"); }
    int screen_width() const override { return 32; }
    int screen_height() const override { return 24; }

    bool window = true;
    std::vector<std::string> calls;
};

struct Capture {
    Capture() : scope(&backend), doc(setup()), copy(host, &doc) {
        auto screen = std::make_unique<platform::gfx::FakeSurface>(32, 24, 0x00FF0000);  // red desktop
        screen->set_pixel(3, 4, 0x000000FF);
        backend.set_screen(std::move(screen));
        doc.init();
        copy.init();
    }
    document_setup setup() {
        document_setup s;
        s.notify = &notify;
        s.screen_width = 32;
        s.screen_height = 24;
        return s;
    }
    platform::gfx::FakeBackend backend;
    platform::gfx::ScopedBackend scope;
    testing::NotifyRecorder notify;
    RecordingHost host;
    kest_file doc;
    kest_copyscreen copy;
};

TEST(KestCopyscreen, CaptureHidesTheBoardWhileTheScreenIsRead) {
    Capture c;
    ASSERT_EQ(c.copy.capture(true), 1);
    EXPECT_EQ(c.host.calls, (std::vector<std::string>{"hide", "wait 750", "show"}));
    ASSERT_NE(c.copy.capture(), nullptr);
    EXPECT_EQ(raster::dib_get_pixel(c.copy.capture(), 0, 0), raster::rgb(255, 0, 0));
    EXPECT_EQ(raster::dib_get_pixel(c.copy.capture(), 3, 4), raster::rgb(0, 0, 255));
}

TEST(KestCopyscreen, CaptureToPageSendsTheKeyAndKeepsTheInkUndoable) {
    Capture c;
    draw_layer_set_pixel(*c.doc.current_drawing_layer(), 5, 5, 0, 1.0f);
    ASSERT_EQ(c.copy.capture_to_page(capture_background::Replace, VK_NEXT), 1);
    EXPECT_EQ(c.host.calls, (std::vector<std::string>{"hide", "key 34", "wait 750", "show", "invalidate"}));
    const page_node& page = *c.doc.pages()->current_page();
    ASSERT_NE(page.back->picture, nullptr);
    EXPECT_EQ(raster::dib_get_pixel(page.back->picture, 3, 4), raster::rgb(0, 0, 255));
    EXPECT_EQ(raster::dib_get_pixel(page.draw->alpha, 5, 5), 0u);
    ASSERT_EQ(c.doc.undo(), 1);
    EXPECT_EQ(raster::dib_get_pixel(c.doc.current_drawing_layer()->alpha, 5, 5), 255u);
}

TEST(KestCopyscreen, FailedGrabChangesNothing) {
    Capture c;
    ASSERT_EQ(c.copy.capture(false), 1);
    const raster::packed_dib* before = c.copy.capture();
    draw_layer_set_pixel(*c.doc.current_drawing_layer(), 5, 5, 0, 1.0f);
    c.backend.fake_screen()->set_failing(true);
    EXPECT_EQ(c.copy.capture(true), 0);
    EXPECT_EQ(c.copy.capture(), before);
    EXPECT_EQ(c.copy.capture_to_page(capture_background::Replace, 0), 0);
    EXPECT_EQ(c.copy.capture(), before);
    EXPECT_EQ(c.doc.pages()->current_page()->back->picture, nullptr);
    EXPECT_EQ(raster::dib_get_pixel(c.doc.current_drawing_layer()->alpha, 5, 5), 255u);
    EXPECT_EQ(c.doc.can_undo(), 0);
    c.host.window = false;
    EXPECT_EQ(c.copy.capture_to_page(capture_background::Replace, 0), 0);
}

}  // namespace
}  // namespace board
