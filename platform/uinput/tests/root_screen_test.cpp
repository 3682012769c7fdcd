#include "platform/uinput/root_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(RootScreen, GivesTheDisplaySize) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "skipped: no DISPLAY";
    platform::RootScreen& screen = platform::RootScreen::instance();
    screen.refresh();
    const platform::ScreenSize s = screen.size();
    EXPECT_GT(s.width, 0);
    EXPECT_GT(s.height, 0);
    EXPECT_EQ(screen.size(), s);  // answered from the last reply
}
