#include "platform/uinput/virtual_touch_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include "report_bytes.h"

using platform::InputEvent;
using platform::VirtualTouchDevice;
using namespace vt_test;

namespace {

using Events = std::vector<InputEvent>;

// Records what reaches the event device, one entry per emit call; can be told to refuse.
struct Recorder {
    std::vector<Events> frames;
    bool refuse = false;
};

class RecordingSink final : public platform::EventSink {
public:
    explicit RecordingSink(std::shared_ptr<Recorder> r) : m_r(std::move(r)) {}
    bool emit(std::span<const InputEvent> events) override {
        if (m_r->refuse) return false;
        m_r->frames.emplace_back(events.begin(), events.end());
        return true;
    }

private:
    std::shared_ptr<Recorder> m_r;
};

struct Fixture {
    std::shared_ptr<Recorder> touch = std::make_shared<Recorder>();
    std::shared_ptr<Recorder> pointer = std::make_shared<Recorder>();
    std::unique_ptr<VirtualTouchDevice> device = std::make_unique<VirtualTouchDevice>(
        std::make_unique<RecordingSink>(touch), std::make_unique<RecordingSink>(pointer));
};

TEST(VirtualTouchDevice, EveryReportBecomesOneFrameOnItsDevice) {
    Fixture f;
    const Report down = touch({{7, 0, 10, 20}});
    EXPECT_EQ(f.device->write(down), 65);
    EXPECT_TRUE(f.device->set_output_report(short_touch({{7, 0, 11, 21}})));
    EXPECT_TRUE(f.device->set_output_report(mouse(1, 5, 6, 0)));
    EXPECT_EQ(f.device->write(mouse(0, 5, 6, 0)), 65);
    ASSERT_EQ(f.touch->frames.size(), 2u);
    ASSERT_EQ(f.pointer->frames.size(), 2u);
    for (const auto* r : {f.touch.get(), f.pointer.get()})
        for (const Events& frame : r->frames) EXPECT_EQ(frame.back(), (InputEvent{EV_SYN, SYN_REPORT, 0}));
}

TEST(VirtualTouchDevice, RefusedReportsAndRefusingSinksFail) {
    Fixture f;
    const Report bad = [] {
        Report r = touch({});
        r[0] = 1;
        return r;
    }();
    EXPECT_EQ(f.device->write(bad), -1);
    EXPECT_FALSE(f.device->set_output_report(bad));
    EXPECT_TRUE(f.touch->frames.empty());

    f.touch->refuse = true;
    EXPECT_EQ(f.device->write(touch({{7, 0, 1, 1}})), -1);
    f.pointer->refuse = true;
    EXPECT_FALSE(f.device->set_output_report(mouse(0, 1, 1, 0)));
}

TEST(VirtualTouchDevice, ClosingLiftsWhatIsStillDown) {
    Fixture f;
    f.device->write(touch({{7, 2, 10, 20}}));
    f.device->set_output_report(mouse(2, 1, 1, 0));
    f.device.reset();
    ASSERT_EQ(f.touch->frames.size(), 2u);
    EXPECT_EQ(f.touch->frames.back(), (Events{{EV_ABS, ABS_MT_SLOT, 2},
                                              {EV_ABS, ABS_MT_TRACKING_ID, -1},
                                              {EV_KEY, BTN_TOUCH, 0},
                                              {EV_SYN, SYN_REPORT, 0}}));
    ASSERT_EQ(f.pointer->frames.size(), 2u);
    EXPECT_EQ(f.pointer->frames.back(), (Events{{EV_KEY, BTN_RIGHT, 0}, {EV_SYN, SYN_REPORT, 0}}));
}

TEST(VirtualTouchDevice, ReadsNothingAndStatesItsReportLengths) {
    Fixture f;
    std::uint8_t buf[65];
    EXPECT_EQ(f.device->read(buf, 0), platform::HID_READ_ERROR);
    EXPECT_EQ(f.device->caps().input_report_length, 65);
    EXPECT_EQ(f.device->caps().output_report_length, 65);
}

TEST(WriteInputEvents, WritesKernelRecordsInOrder) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const Events events{{EV_ABS, ABS_MT_SLOT, 1}, {EV_ABS, ABS_MT_TRACKING_ID, -1}, {EV_SYN, SYN_REPORT, 0}};
    ASSERT_TRUE(platform::write_input_events(fds[1], events));
    input_event got[3];
    ASSERT_EQ(::read(fds[0], got, sizeof got), static_cast<ssize_t>(sizeof got));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].type, events[i].type);
        EXPECT_EQ(got[i].code, events[i].code);
        EXPECT_EQ(got[i].value, events[i].value);
    }
    ::close(fds[0]);
    // A device that is gone takes nothing.
    EXPECT_FALSE(platform::write_input_events(fds[0], events));
    ::close(fds[1]);
}

TEST(UinputNode, RealDeviceWhenTheMachineHasOne) {
    if (!platform::uinput_available()) GTEST_SKIP() << "skipped: no writable /dev/uinput";
    auto device = platform::open_uinput_virtual_touch();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->write(touch({{7, 0, 2048, 2048}})), 65);
    EXPECT_EQ(device->write(touch({{6, 0, 2048, 2048}})), 65);
}

}  // namespace
