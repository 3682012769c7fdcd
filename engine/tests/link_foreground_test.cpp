#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/device_link.h"
#include "engine/profile_text.h"
#include "platform/debug_log.h"

namespace {

class Link final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int) override {}
};

class FakeForeground final : public ForegroundSource {
public:
    ForegroundWindow foreground() const override { return front; }
    ForegroundWindow front;
};

std::optional<std::uint32_t> hold(const platform::Registry& r) {
    return r.read_dword(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE);
}

struct Watch {
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CClassList classes{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock;
    Link link{profile, cmos, clock};
    FakeForeground front;
    platform::MemoryRegistry registry;
    platform::ScopedCapture log;

    Watch() {
        std::string text;
        for (const char* l : {"header", "1 slides", "2 board", "7 other"}) text += ScrambleLine(l) + "\n";
        std::istringstream in(text);
        EXPECT_EQ(classes.LoadFrom(in), 1);
        link.SetClassList(&classes);
        link.SetForegroundSource(&front);
        link.SetTouchHoldRegistry(&registry);
    }
    void bring(std::uint64_t window, const char* window_class, bool minimised = false) {
        front.front = {window, window_class, minimised};
        link.WatchForegroundWindow();
    }
};

}  // namespace

TEST(ForegroundWatch, ListedClassesSwitchTheOutputAndTheHoldSetting) {
    Watch w;
    w.bring(10, "slides");
    EXPECT_TRUE(w.link.mouse_mode());
    EXPECT_EQ(hold(w.registry), 1u);
    w.bring(11, "board");
    EXPECT_FALSE(w.link.mouse_mode());
    EXPECT_EQ(hold(w.registry), 0u);
    // An unlisted window while the setting is 0 turns it back to 1.
    w.bring(12, "editor");
    EXPECT_FALSE(w.link.mouse_mode());
    EXPECT_EQ(hold(w.registry), 1u);
}

TEST(ForegroundWatch, AMinimisedListedWindowDoesNotSwitch) {
    Watch w;
    w.bring(10, "slides", true);
    EXPECT_FALSE(w.link.mouse_mode());
    // The same window again is not looked at twice, even when it is restored.
    w.front.front.minimised = false;
    w.link.WatchForegroundWindow();
    EXPECT_FALSE(w.link.mouse_mode());
    w.bring(13, "slides");
    EXPECT_TRUE(w.link.mouse_mode());
}

TEST(ForegroundWatch, OtherModesAreSkippedAndAFailedReadIsLogged) {
    Watch w;
    w.bring(10, "other");
    EXPECT_FALSE(w.link.mouse_mode());
    EXPECT_TRUE(w.log.contains("Get Reg Touch Fialed"));
    EXPECT_FALSE(hold(w.registry).has_value());
    ASSERT_TRUE(w.registry.write(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE,
                                 std::uint32_t{0x100}));
    EXPECT_EQ(w.link.ReadTouchModeHold(), 1);
    EXPECT_EQ(w.link.touch_mode_hold(), 0);  // only the first byte counts
    ASSERT_TRUE(w.registry.write(platform::RegistryRoot::CurrentUser, TOUCH_HOLD_KEY, TOUCH_HOLD_VALUE,
                                 std::uint32_t{7}));
    EXPECT_EQ(w.link.ReadTouchModeHold(), 1);
    EXPECT_EQ(w.link.touch_mode_hold(), 0);  // neither 0 nor 1: kept
}

TEST(ForegroundWatch, WithoutARegistryTheSettingFailsLoudly) {
    Watch w;
    w.link.SetTouchHoldRegistry(nullptr);
    EXPECT_EQ(w.link.SetTouchModeHold(1, 100), 0);
    EXPECT_TRUE(w.log.contains("Modify Reg Touch Fialed"));
}
