#include <gtest/gtest.h>

#include "platform/whiteboard/wb_fake.h"

using namespace platform::wb;

namespace {
struct Recorder : WindowProc {
    std::vector<std::uint32_t> messages;
    std::vector<Rect> paints;
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t, std::intptr_t) override {
        messages.push_back(msg);
        return 0;
    }
    void on_paint(const Rect& r) override { paints.push_back(r); }
};
}  // namespace

TEST(FakeWindow, TimersPostsAndPaintsGoThroughTheManualLoop) {
    platform::ManualClock clock;
    FakeSystem system(clock, Rect{0, 0, 800, 600});
    Recorder rec;
    auto window = system.create_window(rec, WindowOptions{});
    auto* fake = static_cast<FakeWindow*>(window.get());
    EXPECT_EQ(window->client_rect(), (Rect{0, 0, 800, 600}));
    window->set_timer(1, 30);
    clock.advance(30);
    window->post(WM_USER, 0, 0);
    system.loop().pump();
    EXPECT_EQ(rec.messages, (std::vector<std::uint32_t>{WM_CREATE, WM_TIMER, WM_USER}));
    const Rect a{10, 10, 20, 20}, b{700, 5, 1000, 15};
    window->invalidate(&a);
    window->invalidate(&b);  // clipped to the client area
    EXPECT_EQ(fake->dirty(), (Rect{10, 5, 800, 20}));
    window->update_now();
    ASSERT_EQ(rec.paints.size(), 1u);
    window->update_now();
    EXPECT_EQ(rec.paints.size(), 1u);
    window->destroy();
    EXPECT_FALSE(fake->timer_running(1));
    EXPECT_EQ(system.show_cursor(false), -1);
}
