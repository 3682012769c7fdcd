#include <gtest/gtest.h>

#include <thread>

#include "tools/simdevice/sim_touch_device.h"

using namespace sim;

namespace {

// A host frame as the device expects it: head, address 0, link word 0x1234, channel 0, command, group 0,
// five argument bytes, checksum; carried in a report whose id byte is 0.
std::array<std::uint8_t, REPORT_BYTES> host_report(std::uint8_t cmd, std::array<std::uint8_t, 5> args) {
    std::array<std::uint8_t, REPORT_BYTES> r{};
    std::uint8_t* f = r.data() + 1;
    f[0] = HOST_HEAD;
    f[2] = 0x12;
    f[3] = 0x34;
    f[5] = cmd;
    for (int i = 0; i < 5; ++i) f[7 + i] = args[i];
    f[12] = frame_checksum(f);
    return r;
}

struct Fixture {
    std::shared_ptr<SimTouchDevice> device = std::make_shared<SimTouchDevice>();
    SimHidBackend backend{device};
    std::unique_ptr<platform::HidDevice> handle;
    Fixture() {
        auto list = backend.enumerate(TOUCH_VENDOR_ID, 0);
        EXPECT_EQ(list.size(), 1u);
        handle = backend.open(list.at(0).path);
    }
    int exchange(std::uint8_t cmd, std::array<std::uint8_t, 5> args,
                 std::array<std::uint8_t, REPORT_BYTES>& in) {
        auto out = host_report(cmd, args);
        if (handle->write(out) != static_cast<int>(REPORT_BYTES)) return -1;
        return handle->read(in, 500);
    }
};

}  // namespace

TEST(SimTouchDevice, AnswersAHostFrameThroughTheHidInterface) {
    Fixture fx;
    ASSERT_TRUE(fx.handle);
    EXPECT_EQ(fx.handle->caps().input_report_length, REPORT_BYTES);
    std::array<std::uint8_t, REPORT_BYTES> in{};
    // Write calibration slot 2 = (0x123, 0x456), then read it back.
    ASSERT_EQ(fx.exchange(0x01, {2, 0x12, 0x30, 0x45, 0x60}, in), 14);
    ASSERT_EQ(fx.exchange(0x00, {2, 0, 0, 0, 0}, in), 14);
    const std::uint8_t* f = in.data() + 1;
    EXPECT_EQ(f[0], DEVICE_HEAD);
    EXPECT_EQ(f[5], 0x00);
    EXPECT_EQ(f[12], frame_checksum(f));
    EXPECT_EQ(((f[8] << 4) | (f[9] >> 4)) & 0xFFF, 0x123);
    EXPECT_EQ(((f[10] << 4) | (f[11] >> 4)) & 0xFFF, 0x456);
    EXPECT_EQ(fx.device->received().size(), 2u);
}

TEST(SimTouchDevice, KeepsRegistersParametersAndAreaRecords) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> in{};
    ASSERT_EQ(fx.exchange(0x07, {0, 0, 0x46, 0, 3}, in), 14);
    ASSERT_EQ(fx.exchange(0x08, {0, 0, 0x46, 0, 0}, in), 14);
    EXPECT_EQ(in[1 + 11], 3);
    ASSERT_EQ(fx.exchange(0x09, {0, 0, 2, 0, 90}, in), 14);
    ASSERT_EQ(fx.exchange(0x0C, {0, 0xFB, 1, 2, 3}, in), 14);
    EXPECT_EQ(in[1 + 8], 0x3B);
    const DeviceState s = fx.device->state();
    EXPECT_EQ(s.parameters.at(2), 90);
    ASSERT_EQ(s.area_records.size(), 1u);
    EXPECT_EQ(s.area_records[0][0], 0xFB);
}

TEST(SimTouchDevice, IgnoresMalformedHostFrames) {
    Fixture fx;
    auto bad = host_report(0x11, {0, 0, 0, 0, 0});
    bad[13] ^= 1;
    EXPECT_EQ(fx.handle->write(bad), 14);
    std::array<std::uint8_t, REPORT_BYTES> in{};
    EXPECT_EQ(fx.handle->read(in, 20), platform::HID_READ_TIMEOUT);
    EXPECT_EQ(fx.device->invalid_frames(), 1);
}

TEST(SimTouchDevice, InjectedFaultsShapeTheNextReplies) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> in{};
    fx.device->inject(Fault::BadChecksum);
    ASSERT_EQ(fx.exchange(0x11, {}, in), 14);
    EXPECT_NE(in[13], frame_checksum(in.data() + 1));
    fx.device->inject(Fault::ShortRead);
    EXPECT_EQ(fx.exchange(0x11, {}, in), 13);
    fx.device->inject(Fault::WrongEcho);
    ASSERT_EQ(fx.exchange(0x11, {}, in), 14);
    EXPECT_NE(in[1 + 5], 0x11);
    fx.device->inject(Fault::NoReply);
    EXPECT_EQ(fx.exchange(0x11, {}, in), platform::HID_READ_TIMEOUT);
    fx.device->inject(Fault::WriteFails);
    EXPECT_EQ(fx.handle->write(host_report(0x11, {})), -1);
    ASSERT_EQ(fx.exchange(0x11, {}, in), 14);  // faults are used up
    EXPECT_EQ(in[13], frame_checksum(in.data() + 1));
}

TEST(SimTouchDevice, PollModeAnswersEachReportRequestWithOneQueuedPoint) {
    Fixture fx;
    fx.device->set_mode(ReportMode::Poll);
    fx.device->push_point(point_frame(0x10, 800, 1600));
    std::array<std::uint8_t, REPORT_BYTES> in{};
    ASSERT_EQ(fx.exchange(0x03, {}, in), 14);
    EXPECT_EQ(in[1 + 7], 0x10);
    EXPECT_EQ((in[1 + 8] << 8) | in[1 + 9], 800);
    ASSERT_EQ(fx.exchange(0x03, {}, in), 14);  // nothing queued: an empty report
    EXPECT_EQ(in[1 + 7], 0);
}

TEST(SimTouchDevice, UnplugWakesABlockedReaderAndFailsIo) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> in{};
    int got = 1;
    std::thread reader([&] { got = fx.handle->read(in, platform::HID_WAIT_FOREVER); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fx.device->unplug();
    reader.join();
    EXPECT_EQ(got, platform::HID_READ_ERROR);
    EXPECT_EQ(fx.handle->write(host_report(0x11, {})), -1);
    EXPECT_TRUE(fx.backend.enumerate(TOUCH_VENDOR_ID, 0).empty());
}

TEST(SimTouchDevice, CancelWakesABlockedReader) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> in{};
    int got = 1;
    std::thread reader([&] { got = fx.handle->read(in, platform::HID_WAIT_FOREVER); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fx.handle->cancel();
    reader.join();
    EXPECT_EQ(got, platform::HID_READ_ERROR);
}

TEST(SimTouchDevice, PlaysStreamedReportsAtAnInterval) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> started{};
    ASSERT_EQ(fx.exchange(0x03, {}, started), 14);
    std::vector<Frame> script;
    for (std::uint16_t i = 0; i < 50; ++i) script.push_back(point_frame(0xFF, i, i));
    fx.device->play(script, 125);
    std::array<std::uint8_t, REPORT_BYTES> in{};
    for (std::uint16_t i = 0; i < 50; ++i) {
        ASSERT_EQ(fx.handle->read(in, 1000), 14);
        EXPECT_EQ((in[1 + 8] << 8) | in[1 + 9], i);
    }
    fx.device->wait_played();
}

TEST(SimTouchDevice, StreamsPointsOnlyWhileReportingIsStarted) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> in{};
    fx.device->push_point(point_frame(0x10, 800, 800));  // nobody asked: the camera sends nothing
    EXPECT_EQ(fx.handle->read(in, 20), platform::HID_READ_TIMEOUT);

    // Command 3 is answered with an empty report; from then on points stream.
    ASSERT_EQ(fx.exchange(0x03, {0xFF, 0, 0, 0, 0}, in), 14);
    EXPECT_EQ(in[1 + 5], 0x03);
    EXPECT_EQ(in[1 + 7], 0);
    EXPECT_EQ(in[1 + 12], frame_checksum(in.data() + 1));
    EXPECT_TRUE(fx.device->reporting());
    fx.device->push_point(point_frame(0x10, 808, 800));
    ASSERT_EQ(fx.handle->read(in, 100), 14);
    EXPECT_EQ((in[1 + 8] << 8) | in[1 + 9], 808);

    // A second command 3 (the host's stop) is answered too, and the stream goes on until a reset.
    ASSERT_EQ(fx.exchange(0x03, {}, in), 14);
    EXPECT_EQ(in[1 + 7], 0);
    ASSERT_EQ(fx.exchange(0x12, {}, in), 14);
    EXPECT_FALSE(fx.device->reporting());
    fx.device->push_point(point_frame(0x10, 816, 800));
    EXPECT_EQ(fx.handle->read(in, 20), platform::HID_READ_TIMEOUT);
}

TEST(SimTouchDevice, LightTestAnswersItsPointsThenTheEndAndStartsAgainAfterAReset) {
    Fixture fx;
    DeviceState s = fx.device->state();
    s.light_points = {{0xBF, 0x123, 0x456}, {0xFB, 700, 20}};
    fx.device->set_state(s);
    std::array<std::uint8_t, REPORT_BYTES> in{};
    const auto light = [&] {
        EXPECT_EQ(fx.exchange(0x0B, {}, in), 14);
        return std::array<int, 4>{in[1 + 8], in[1 + 9], in[1 + 10], in[1 + 11]};
    };
    // The host decodes x = D4 << 4 | D3 >> 4 and y = (D3 & 15) << 8 | D2.
    const auto x_of = [](const std::array<int, 4>& d) { return (d[3] << 4) | (d[2] >> 4); };
    const auto y_of = [](const std::array<int, 4>& d) { return ((d[2] & 0x0F) << 8) | d[1]; };
    std::array<int, 4> d = light();
    EXPECT_EQ(d[0], 0xBF);
    EXPECT_EQ(x_of(d), 0x123);
    EXPECT_EQ(y_of(d), 0x456);
    d = light();
    EXPECT_EQ(d[0], 0xFB);
    EXPECT_EQ(x_of(d), 700);
    EXPECT_EQ(y_of(d), 20);
    d = light();
    EXPECT_TRUE(d[2] == 0xFF || d[3] == 0xFF) << "the end of the list";
    EXPECT_EQ(light()[3], 0xFF);
    ASSERT_EQ(fx.exchange(0x12, {}, in), 14);
    EXPECT_EQ(light()[0], 0xBF);
}

TEST(SimTouchDevice, ADeviceWithoutLightEndsTheListAtOnce) {
    Fixture fx;
    std::array<std::uint8_t, REPORT_BYTES> in{};
    ASSERT_EQ(fx.exchange(0x0B, {}, in), 14);
    EXPECT_EQ(in[1 + 10], 0xFF);
    EXPECT_EQ(in[1 + 11], 0xFF);
}

TEST(SimTouchDevice, StepsPlayOnceReportingStartsWithTheirTiming) {
    Fixture fx;
    ReportStep first;
    first.time_us = 0;
    first.reports = {point_frame(0x10, 100, 100)};
    first.held = {point_frame(0x10, 100, 100)};
    first.repeat_us = 10000;
    ReportStep last;
    last.time_us = 45000;
    last.reports = {point_frame(0x10, 200, 100)};
    fx.device->play_steps({first, last}, true);
    std::array<std::uint8_t, REPORT_BYTES> in{};
    EXPECT_EQ(fx.handle->read(in, 60), platform::HID_READ_TIMEOUT) << "nothing before reporting starts";

    ASSERT_EQ(fx.exchange(0x03, {}, in), 14);  // the empty answer
    const auto start = std::chrono::steady_clock::now();
    std::vector<int> xs;
    while (xs.empty() || xs.back() != 200) {
        ASSERT_EQ(fx.handle->read(in, 1000), 14);
        xs.push_back((in[1 + 8] << 8) | in[1 + 9]);
    }
    const auto took = std::chrono::steady_clock::now() - start;
    fx.device->wait_played();
    // At 0, then held at 10, 20, 30 and 40 ms, then the last one at 45 ms.
    EXPECT_EQ(xs, (std::vector<int>{100, 100, 100, 100, 100, 200}));
    EXPECT_GE(took, std::chrono::milliseconds(44));
}

TEST(SimTouchDevice, AWaitingPlayerEndsWithTheDevice) {
    auto device = std::make_shared<SimTouchDevice>();
    ReportStep step;
    step.time_us = 0;
    step.reports = {point_frame(0x10, 100, 100)};
    device->play_steps({step}, true);
    device.reset();  // joins the player, which never saw reporting start
    SUCCEED();
}

TEST(SimTouchDevice, ALongStepEndsEarlyWithTheDevice) {
    auto device = std::make_shared<SimTouchDevice>();
    DeviceState s = device->state();
    s.reporting = true;
    device->set_state(s);
    ReportStep step;
    step.time_us = 3600ull * 1000 * 1000;  // an hour away
    step.reports = {point_frame(0x10, 100, 100)};
    device->play_steps({step}, true);
    const auto start = std::chrono::steady_clock::now();
    device.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}
