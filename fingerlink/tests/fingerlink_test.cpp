#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "fake_virtual_device.h"
#include "fingerlink/environment.h"
#include "fingerlink/fingerlink.h"
#include "fingerlink/handle_table.h"
#include "fingerlink/report_build.h"
#include "platform/debug_log.h"
#include "platform/uinput/virtual_touch_device.h"

using namespace fl_test;

namespace {

// Puts a fake device list and a fixed screen in place of the real ones for one test.
class WithFakes : public ::testing::Test {
protected:
    void SetUp() override {
        backend.add("hid:other", 0x1234, 0xBBBB);
        backend.add("hid:vmt0", 0xAAAA, 0xBBBB);
        install();
    }
    void TearDown() override {
        fingerlink::replace_environment(m_previous);
        EXPECT_EQ(fingerlink::HandleTable::instance().size(), 0u) << "a handle was left open";
    }
    void install() {
        auto env = std::make_shared<fingerlink::Environment>();
        env->hid = &backend;
        env->screen_size = [this] { return screen; };
        env->standin_available = [this] { return standin_available; };
        env->open_standin = [this]() -> std::unique_ptr<platform::HidDevice> {
            return open_standin ? open_standin() : nullptr;
        };
        auto previous = fingerlink::replace_environment(env);
        if (!m_previous) m_previous = previous;
    }
    std::vector<Decoded> received() {
        std::lock_guard lock(backend.state->mutex);
        return backend.state->received;
    }

    FakeBackend backend;
    platform::ScreenSize screen{1920, 1080};
    bool standin_available = false;
    std::function<std::unique_ptr<platform::HidDevice>()> open_standin;
    platform::ScopedCapture log;

private:
    std::shared_ptr<const fingerlink::Environment> m_previous;
};

TouchContact contact(std::uint8_t status, std::uint8_t id, std::uint16_t x, std::uint16_t y,
                     std::uint16_t w = 3, std::uint16_t h = 4) {
    return TouchContact{status, id, x, y, w, h};
}

Contact as_decoded(const TouchContact& c, bool with_size = true) {
    return {c.status,
            c.id,
            c.x,
            c.y,
            with_size ? c.width : std::uint16_t{0},
            with_size ? c.height : std::uint16_t{0}};
}

TEST(FingerlinkLayout, TouchReportByteByByte) {
    const TouchContact two[] = {contact(7, 0, 0x0123, 0x0456, 0x0007, 0x0008),
                                contact(6, 1, 0x0FFF, 0x0000, 0x0102, 0x0304)};
    const fingerlink::Report r = fingerlink::build_touch(two, 2);
    fingerlink::Report want{};
    const std::uint8_t head[] = {4, 0x16, 1,                                               // id, form, mode
                                 7, 0,    0x23, 0x01, 0x56, 0x04, 0x07, 0x00, 0x08, 0x00,  // record 1
                                 6, 1,    0xFF, 0x0F, 0x00, 0x00, 0x02, 0x01, 0x04, 0x03,
                                 2};  // record 2, count
    std::copy(std::begin(head), std::end(head), want.begin());
    EXPECT_EQ(r, want);

    const fingerlink::Report s = fingerlink::build_short_touch(two, 2);
    fingerlink::Report want_short{};
    const std::uint8_t short_head[] = {4,    0x0E, 1, 7,    0,    0x23, 0x01, 0x56,
                                       0x04, 6,    1, 0xFF, 0x0F, 0x00, 0x00, 2};
    std::copy(std::begin(short_head), std::end(short_head), want_short.begin());
    EXPECT_EQ(s, want_short);

    const MouseRecord m{0xEE, 0x01, 0x1234, 0x5678, static_cast<std::int8_t>(0xFF)};
    const fingerlink::Report mr = fingerlink::build_mouse(m);
    fingerlink::Report want_mouse{};
    const std::uint8_t mouse_head[] = {4, 7, 3, 0x01, 0x34, 0x12, 0x78, 0x56, 0xFF};
    std::copy(std::begin(mouse_head), std::end(mouse_head), want_mouse.begin());
    EXPECT_EQ(mr, want_mouse);
}

TEST(FingerlinkScaling, ScreenToDeviceTable) {
    struct Case {
        int v, extent;
        std::uint16_t want;
    };
    const Case cases[] = {
        {-5, 1920, 0},           {0, 1920, 0},       {1, 1920, 2},
        {960, 1920, 2047},       {1919, 1920, 4092}, {1920, 1920, 4095},
        {5000, 1920, 4095},      {100, 0, 0},        {100, -1, 0},
        {1079, 1080, 4091},      {540, 1080, 2047},  {INT32_MIN, 1920, 0},
        {INT32_MAX, 1920, 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " of " + std::to_string(c.extent));
        EXPECT_EQ(fingerlink::screen_to_device(c.v, c.extent), c.want);
    }
}

TEST_F(WithFakes, ExportsScaleByTheScreenAtTheCornersAndCentre) {
    struct Case {
        int x, y;
        std::uint16_t dx, dy;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {960, 540, 2047, 2047}, {1919, 1079, 4092, 4091}, {1920, 1080, 4095, 4095}};
    for (const Case& c : cases) {
        EXPECT_EQ(VmtHidScreen2DeviceX(c.x), c.dx);
        EXPECT_EQ(VmtHidScreen2DeviceX2(c.x), c.dx);
        EXPECT_EQ(VmtHidScreen2DeviceY(c.y), c.dy);
        EXPECT_EQ(VmtHidScreen2DeviceY2(c.y), c.dy);
    }
    screen = {0, 0};  // no display
    EXPECT_EQ(VmtHidScreen2DeviceX(500), 0);
    EXPECT_EQ(VmtHidScreen2DeviceY(500), 0);
}

TEST_F(WithFakes, FindsTheVirtualDeviceAndSkipsTheRest) {
    backend.refuse = {"hid:vmt0"};
    backend.add("hid:vmt1", 0xAAAA, 0xBBBB);
    EXPECT_EQ(IsVmtHidPresent(), 1);
    EXPECT_EQ(backend.state->closes, backend.state->opens) << "the presence check keeps nothing open";

    VmtHandle h = VmtHidOpen();
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, VMT_INVALID_HANDLE);
    EXPECT_EQ(backend.opened.back(), "hid:vmt1");
    for (const std::string& p : backend.opened) EXPECT_NE(p, "hid:other");
    EXPECT_TRUE(log.contains("vmthid hid:vmt1"));
    VmtHidClose(h);
    EXPECT_EQ(backend.state->closes, backend.state->opens);
}

TEST_F(WithFakes, AbsentDevice) {
    backend.entries.clear();
    EXPECT_EQ(IsVmtHidPresent(), 0);
    EXPECT_EQ(VmtHidOpen(), nullptr);
    const TouchContact c = contact(7, 0, 1, 1);
    EXPECT_EQ(VmtHidSendTouch(nullptr, &c, 1), 0);
    standin_available = true;
    EXPECT_EQ(IsVmtHidPresent(), 1);
}

TEST_F(WithFakes, TouchReportsDecodeBackToTheirContacts) {
    struct Case {
        const char* why;
        std::vector<TouchContact> contacts;
    };
    const Case cases[] = {
        {"none", {}},
        {"one", {contact(7, 0, 100, 200)}},
        {"two", {contact(7, 0, 100, 200), contact(7, 1, 300, 400)}},
        {"lifted", {contact(6, 3, 100, 200)}},
        {"edges", {contact(7, 2, 0, 4095, 0, 0), contact(7, 3, 4095, 0, 4095, 4095)}},
        {"scaled corners",
         {contact(7, 0, VmtHidScreen2DeviceX(0), VmtHidScreen2DeviceY(1079)),
          contact(7, 1, VmtHidScreen2DeviceX(1919), VmtHidScreen2DeviceY(0))}},
        {"scaled centre",
         {contact(7, 0, VmtHidScreen2DeviceX(960), VmtHidScreen2DeviceY(540), VmtHidScreen2DeviceX(5),
                  VmtHidScreen2DeviceY(5))}},
    };
    VmtHandle h = VmtHidOpen();
    ASSERT_NE(h, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        backend.state->received.clear();
        const int n = static_cast<int>(c.contacts.size());
        ASSERT_EQ(VmtHidSendTouch(h, c.contacts.data(), n), 1);
        ASSERT_EQ(VmtHidSendTouch2(h, c.contacts.data(), n), 1);
        const auto got = received();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].path, Path::Write);
        EXPECT_EQ(got[0].form, Form::Touch);
        EXPECT_EQ(got[1].form, Form::ShortTouch);
        EXPECT_TRUE(got[0].layout_ok);
        EXPECT_TRUE(got[1].layout_ok);
        std::vector<Contact> want, want_short;
        for (const TouchContact& t : c.contacts) {
            want.push_back(as_decoded(t));
            want_short.push_back(as_decoded(t, false));
        }
        EXPECT_EQ(got[0].contacts, want);
        EXPECT_EQ(got[1].contacts, want_short);
    }
    VmtHidClose(h);
}

TEST_F(WithFakes, FourContactsGoAsTwoReports) {
    const TouchContact four[] = {contact(7, 0, 1, 2), contact(7, 1, 3, 4), contact(7, 2, 5, 6),
                                 contact(7, 3, 7, 8)};
    VmtHandle h = VmtHidOpen();
    EXPECT_EQ(VmtHidSendTouch(h, four, 4), 0);
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(VmtHidSendTouch(h, four, 2), 1);
    EXPECT_EQ(VmtHidSendTouch(h, four + 2, 2), 1);
    const auto got = received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].contacts, (std::vector<Contact>{as_decoded(four[0]), as_decoded(four[1])}));
    EXPECT_EQ(got[1].contacts, (std::vector<Contact>{as_decoded(four[2]), as_decoded(four[3])}));
    VmtHidClose(h);
}

TEST_F(WithFakes, RefusedCountsWriteNothing) {
    const TouchContact three[] = {contact(7, 0, 1, 1), contact(7, 1, 1, 1), contact(7, 2, 1, 1)};
    struct Case {
        const char* why;
        const TouchContact* contacts;
        int count;
    };
    const Case cases[] = {{"three", three, 3}, {"negative", three, -1}, {"null with one", nullptr, 1}};
    VmtHandle h = VmtHidOpen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        log.sink().clear();
        EXPECT_EQ(VmtHidSendTouch(h, c.contacts, c.count), 0);
        EXPECT_EQ(VmtHidSendTouch2(h, c.contacts, c.count), 0);
        EXPECT_EQ(log.sink().lines(), (std::vector<std::string>{"VmtHidSendTouch Count > VMT_MAX_COUNT",
                                                                "VmtHidSendTouch Count > VMT_MAX_COUNT"}));
    }
    EXPECT_TRUE(received().empty());
    // Zero contacts need no records and still make a report.
    EXPECT_EQ(VmtHidSendTouch(h, nullptr, 0), 1);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].bytes[23], 0);
    VmtHidClose(h);
}

TEST_F(WithFakes, ShortFormWithOneContactLeavesTheSecondEmpty) {
    // Only one record exists behind the pointer; the second form must not be read from past it.
    const auto one = std::make_unique<TouchContact>(contact(7, 1, 0x0201, 0x0403, 9, 9));
    VmtHandle h = VmtHidOpen();
    ASSERT_EQ(VmtHidSendTouch2(h, one.get(), 1), 1);
    const auto got = received();
    ASSERT_EQ(got.size(), 1u);
    const std::vector<std::uint8_t> want_head{4, 0x0E, 1, 7, 1, 0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<std::uint8_t>(got[0].bytes.begin(), got[0].bytes.begin() + 16), want_head);
    EXPECT_TRUE(got[0].layout_ok);
    VmtHidClose(h);
}

TEST_F(WithFakes, MouseReports) {
    VmtHandle h = VmtHidOpen();
    const MouseRecord m{0xEE, 0x01, 0x1234, 0x5678, -1};
    EXPECT_EQ(VmtHidSendMouse(h, &m), 1);
    EXPECT_EQ(VmtHidSendMouse(h, nullptr), 0);
    EXPECT_TRUE(log.contains("VmtHidSendMouse mouse == NULL"));
    backend.state->set_output_result = false;
    EXPECT_EQ(VmtHidSendMouse(h, &m), 0);
    const auto got = received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].path, Path::SetOutputReport);
    EXPECT_EQ(got[0].form, Form::Mouse);
    EXPECT_TRUE(got[0].layout_ok);
    EXPECT_EQ(got[0].buttons, 0x01);
    EXPECT_EQ(got[0].x, 0x1234);
    EXPECT_EQ(got[0].y, 0x5678);
    EXPECT_EQ(got[0].wheel, -1);
    VmtHidClose(h);
}

TEST_F(WithFakes, ClosedAndBogusHandles) {
    const TouchContact c = contact(7, 0, 1, 1);
    const MouseRecord m{};
    const std::uint8_t raw[65] = {4, 0x16, 1};
    VmtHidClose(nullptr);
    VmtHidClose(VMT_INVALID_HANDLE);
    VmtHandle h = VmtHidOpen();
    VmtHidClose(h);
    VmtHidClose(h);  // a second close does nothing
    for (VmtHandle bad : {h, VMT_INVALID_HANDLE, static_cast<VmtHandle>(nullptr),
                          reinterpret_cast<VmtHandle>(static_cast<std::uintptr_t>(0x7777))}) {
        EXPECT_EQ(VmtHidSendTouch(bad, &c, 1), 0);
        EXPECT_EQ(VmtHidSendTouch2(bad, &c, 1), 0);
        EXPECT_EQ(VmtHidSendMouse(bad, &m), 0);
        EXPECT_EQ(VmtHidWriteReport(bad, raw, sizeof raw), 0);
        EXPECT_EQ(VmtHidSetOutputReport(bad, raw, sizeof raw), 0);
    }
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(backend.state->closes, 1);
}

TEST_F(WithFakes, WriteFailures) {
    const TouchContact c = contact(7, 0, 1, 1);
    VmtHandle h = VmtHidOpen();
    for (int result : {-1, 64, 1}) {
        SCOPED_TRACE(result);
        backend.state->write_result = result;
        EXPECT_EQ(VmtHidSendTouch(h, &c, 1), 0);
        EXPECT_EQ(VmtHidSendTouch2(h, &c, 1), 0);
    }
    VmtHidClose(h);
}

TEST_F(WithFakes, PassThroughReports) {
    VmtHandle h = VmtHidOpen();
    std::uint8_t raw[65] = {4, 7, 3, 1};
    EXPECT_EQ(VmtHidSetOutputReport(h, raw, sizeof raw), 1);
    EXPECT_EQ(VmtHidWriteReport(h, raw, sizeof raw), 1);
    backend.state->write_result = 10;
    EXPECT_EQ(VmtHidWriteReport(h, raw, sizeof raw), 0) << "fewer bytes than asked";
    EXPECT_EQ(VmtHidWriteReport(h, raw, 10), 1);
    backend.state->set_output_result = false;
    EXPECT_EQ(VmtHidSetOutputReport(h, raw, sizeof raw), 0);
    const std::size_t before = received().size();
    EXPECT_EQ(VmtHidWriteReport(h, nullptr, 65), 0);
    EXPECT_EQ(VmtHidSetOutputReport(h, nullptr, 65), 0);
    EXPECT_EQ(VmtHidWriteReport(h, raw, 0), 0);
    EXPECT_EQ(received().size(), before);
    VmtHidClose(h);
}

TEST_F(WithFakes, PrintsAreBoundedTo1024Characters) {
    const std::string long_text(5000, 'a');
    EXPECT_EQ(VMTPrintfA("%s", long_text.c_str()), 0);
    ASSERT_EQ(log.sink().lines().size(), 1u);
    EXPECT_EQ(log.sink().lines()[0], std::string(1023, 'a'));

    log.sink().clear();
    const std::wstring long_wide(5000, L'b');
    EXPECT_EQ(VMTPrintfW(L"%ls", long_wide.c_str()), 0);
    ASSERT_EQ(log.sink().lines().size(), 1u);
    EXPECT_EQ(log.sink().lines()[0], std::string(1023, 'b'));

    log.sink().clear();
    VMTPrintfW(L"vmthid %ls %d\n", L"\u00e9\u4e2d", 42);
    VMTPrintfA("value %d\n", 7);
    EXPECT_EQ(VMTPrintfA(nullptr), 0);
    EXPECT_EQ(VMTPrintfW(nullptr), 0);
    EXPECT_EQ(log.sink().lines(), (std::vector<std::string>{"vmthid \xc3\xa9\xe4\xb8\xad 42", "value 7"}));
}

// A recorder of the stand-in's event devices.
struct Frames {
    std::mutex mutex;
    std::vector<std::vector<platform::InputEvent>> touch, pointer;
};
class FramesSink final : public platform::EventSink {
public:
    FramesSink(std::shared_ptr<Frames> f, bool touch) : m_f(std::move(f)), m_touch(touch) {}
    bool emit(std::span<const platform::InputEvent> events) override {
        std::lock_guard lock(m_f->mutex);
        (m_touch ? m_f->touch : m_f->pointer).emplace_back(events.begin(), events.end());
        return true;
    }

private:
    std::shared_ptr<Frames> m_f;
    bool m_touch;
};

TEST_F(WithFakes, WithoutTheDeviceTheStandInTakesTheReports) {
    backend.entries.clear();
    auto frames = std::make_shared<Frames>();
    open_standin = [frames] {
        return std::make_unique<platform::VirtualTouchDevice>(std::make_unique<FramesSink>(frames, true),
                                                              std::make_unique<FramesSink>(frames, false));
    };
    standin_available = true;
    EXPECT_EQ(IsVmtHidPresent(), 1);
    VmtHandle h = VmtHidOpen();
    ASSERT_NE(h, nullptr);
    const TouchContact down = contact(7, 0, VmtHidScreen2DeviceX(960), VmtHidScreen2DeviceY(540), 5, 5);
    EXPECT_EQ(VmtHidSendTouch(h, &down, 1), 1);
    const MouseRecord m{0, 1, 100, 200, 0};
    EXPECT_EQ(VmtHidSendMouse(h, &m), 1);
    VmtHidClose(h);

    using E = platform::InputEvent;
    ASSERT_EQ(frames->touch.size(), 2u);  // the contact, then its lift at close
    EXPECT_EQ(frames->touch[0], (std::vector<E>{{EV_ABS, ABS_MT_SLOT, 0},
                                                {EV_ABS, ABS_MT_TRACKING_ID, 0},
                                                {EV_ABS, ABS_MT_POSITION_X, 2047},
                                                {EV_ABS, ABS_MT_POSITION_Y, 2047},
                                                {EV_ABS, ABS_MT_TOUCH_MAJOR, 5},
                                                {EV_KEY, BTN_TOUCH, 1},
                                                {EV_ABS, ABS_X, 2047},
                                                {EV_ABS, ABS_Y, 2047},
                                                {EV_SYN, SYN_REPORT, 0}}));
    EXPECT_EQ(frames->touch[1].back(), (E{EV_SYN, SYN_REPORT, 0}));
    ASSERT_EQ(frames->pointer.size(), 2u);
    EXPECT_EQ(
        frames->pointer[0],
        (std::vector<E>{
            {EV_ABS, ABS_X, 100}, {EV_ABS, ABS_Y, 200}, {EV_KEY, BTN_LEFT, 1}, {EV_SYN, SYN_REPORT, 0}}));
}

TEST_F(WithFakes, CallsFromSeveralThreadsWhileTheHandleCloses) {
    VmtHandle h = VmtHidOpen();
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            const TouchContact c = contact(7, static_cast<std::uint8_t>(t), 10, 10);
            for (int i = 0; i < 200; ++i) sent += VmtHidSendTouch(h, &c, 1);
        });
    }
    std::thread closer([&] { VmtHidClose(h); });
    for (auto& s : senders) s.join();
    closer.join();
    EXPECT_EQ(static_cast<std::size_t>(sent.load()), received().size());
    EXPECT_EQ(VmtHidSendTouch(h, nullptr, 0), 0);
    EXPECT_EQ(backend.state->closes, 1);
}

}  // namespace
