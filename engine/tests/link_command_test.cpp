#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <functional>

#include "engine/debug_log.h"
#include "engine/device_link.h"
#include "engine/profile_text.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

Frame bytes(std::initializer_list<int> list) {
    Frame f{};
    std::size_t i = 0;
    for (int b : list) f[i++] = static_cast<std::uint8_t>(b);
    return f;
}

// A device object reduced to what the command layer needs: Open closes and opens the port.
class TestLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override {
        ++opens;
        if (!port()) return 0;
        port()->Close();
        return port()->Open();
    }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int) override {}
    int opens = 0;
};

// A backend that lists extra interfaces ahead of the simulated device: one of another product of the
// same vendor (26-byte reports), or one that cannot be opened yet.
class ListingBackend final : public platform::HidBackend {
public:
    explicit ListingBackend(sim::SimHidBackend& inner) : m_inner(inner) {}
    std::vector<platform::HidDeviceInfo> enumerate(std::uint16_t vendor, std::uint16_t product) override {
        std::vector<platform::HidDeviceInfo> list = extra;
        for (auto& i : m_inner.enumerate(vendor, product)) list.push_back(i);
        return list;
    }
    std::unique_ptr<platform::HidDevice> open(const std::string& path) override { return m_inner.open(path); }
    std::vector<platform::HidDeviceInfo> extra;

private:
    sim::SimHidBackend& m_inner;
};

struct Fixture {
    std::shared_ptr<sim::SimTouchDevice> device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend{device};
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CHidPort port{backend, profile, cmos};
    platform::ManualClock clock{1'000'000};
    TestLink link{profile, cmos, clock};
    platform::ScopedCapture log;

    Fixture() {
        EXPECT_EQ(port.Open(), 1);
        link.AttachPort(&port);
    }
    Frame last_sent() const {
        const auto r = device->received();
        return r.empty() ? Frame{} : r.back();
    }
};

}  // namespace

TEST(DeviceFrames, PointFramesAndChecksums) {
    const Frame point = bytes({0xA5, 0, 0, 0, 0, 0x03, 0, 0xFF, 0x0C, 0x80, 0x09, 0x60, 0x9C});
    EXPECT_TRUE(IsPointFrame(point.data()));
    Frame alt = point;
    alt[5] = 0x18;
    alt[12] = frame_checksum(alt.data());
    EXPECT_TRUE(IsPointFrame(alt.data()));
    Frame bad = point;
    bad[12] ^= 1;
    EXPECT_FALSE(IsPointFrame(bad.data()));
    Frame head = point;
    head[0] = 0x5A;
    head[12] = frame_checksum(head.data());
    EXPECT_FALSE(IsPointFrame(head.data()));
}

TEST(DeviceFrames, ReplyChecksInTheirOrder) {
    Frame r = bytes({0xA5, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0});
    r[12] = frame_checksum(r.data());
    EXPECT_EQ(check_reply(r.data(), 13, 0x08), ReplyFault::None);
    EXPECT_EQ(check_reply(r.data(), 0, 0x08), ReplyFault::NothingRead);
    EXPECT_EQ(check_reply(r.data(), 12, 0x08), ReplyFault::Length);  // a length error, not a checksum error
    EXPECT_EQ(check_reply(r.data(), 13, 0x09), ReplyFault::Command);
    Frame any = r;
    any[5] = 0x17;
    any[12] = frame_checksum(any.data());
    EXPECT_EQ(check_reply(any.data(), 13, 0x09), ReplyFault::None);
    Frame sum = r;
    sum[12] ^= 0x10;
    EXPECT_EQ(check_reply(sum.data(), 13, 0x08), ReplyFault::Checksum);
    Frame head = r;
    head[0] = 0;
    EXPECT_EQ(check_reply(head.data(), 13, 0x08), ReplyFault::FrameHead);
}

TEST(DeviceLinkCommands, EachCommandSendsItsFrame) {
    struct Case {
        const char* what;
        std::function<int(TestLink&)> run;
        Frame want;
    };
    const Case cases[] = {
        {"ReadRomPoint(1)", [](TestLink& l) { int x, y; return l.ReadRomPoint(1, x, y); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x00, 0, 0x01, 0, 0, 0, 0, 0xA1})},
        {"WriteRomPoint(1, 800, 600)", [](TestLink& l) { return l.WriteRomPoint(1, 800, 600); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x01, 0, 0x01, 0x32, 0x00, 0x25, 0x80, 0x79})},
        {"StartReporting, flag set",
         [](TestLink& l) { l.set_report_flag(1); return l.StartReporting(); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x03, 0, 0xFF, 0, 0, 0, 0, 0xA2})},
        {"StopReporting, flag clear", [](TestLink& l) { return l.StopReporting(); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x03, 0, 0x00, 0, 0, 0, 0, 0xA3})},
        {"BeginWizardMode", [](TestLink& l) { return l.BeginWizardMode(); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x05, 0, 0, 0, 0, 0, 0, 0xA5})},
        {"EndWizardMode", [](TestLink& l) { return l.EndWizardMode(); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x06, 0, 0, 0, 0, 0, 0, 0xA6})},
        {"WriteSensorRegister(0x46, 3)", [](TestLink& l) { return l.WriteSensorRegister(0x46, 3); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x07, 0, 0, 0, 0x46, 0, 3, 0xF0})},
        {"ReadSensorRegister(0x46)", [](TestLink& l) { std::uint8_t v; return l.ReadSensorRegister(0x46, v); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x08, 0, 0, 0, 0x46, 0, 0, 0xEE})},
        {"SetParameter(2, 6)", [](TestLink& l) { return l.SetParameter(2, 6); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x09, 0, 0, 0, 2, 0, 6, 0xB1})},
        {"ReadLightLevels",
         [](TestLink& l) { std::uint8_t a, b, c, d; return l.ReadLightLevels(a, b, c, d); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0xAB})},
        {"SendAreaRecord, row x1 100 x2 700 y 300", [](TestLink& l) { return l.SendAreaRecord(0x12, 0xCA, 0xF0, 0x64); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x0C, 0, 0, 0x12, 0xCA, 0xF0, 0x64, 0xDC})},
        {"ReadDeviceVersion, link word 0", [](TestLink& l) { std::uint16_t v; return l.ReadDeviceVersion(v); },
         bytes({0x5A, 0, 0, 0, 0, 0x11, 0, 0, 0, 0, 0, 0, 0x6B})},
        {"SendCommand18", [](TestLink& l) { return l.SendCommand18(); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x12, 0, 0, 0, 0, 0, 0, 0xB2})},
        {"SetResolution800x600", [](TestLink& l) { return l.SetResolution800x600(); },
         bytes({0x5A, 0, 0x12, 0x34, 0, 0x17, 0, 0, 0, 0, 0, 0, 0xB7})},
        {"group 3, channel 1, address 2",
         [](TestLink& l) { l.set_group(3); l.set_channel(1); l.set_address(2); return l.SendCommand18(); },
         bytes({0x5A, 2, 0x12, 0x34, 1, 0x12, 0x30, 0, 0, 0, 0, 0, 0xE5})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        EXPECT_EQ(c.run(fx.link), 1);
        EXPECT_EQ(fx.last_sent(), c.want);
    }
}

TEST(DeviceLinkCommands, RepliesAreDecoded) {
    Fixture fx;
    sim::DeviceState s = fx.device->state();
    s.rom[3] = {0x123, 0x456};
    s.light_levels = {1, 2, 3, 4};
    s.version = 0x0207;
    fx.device->set_state(s);
    int x = 0, y = 0;
    ASSERT_EQ(fx.link.ReadRomPoint(3, x, y), 1);
    EXPECT_EQ(x, 0x123);
    EXPECT_EQ(y, 0x456);
    ASSERT_EQ(fx.link.WriteRomPoint(4, 4095, 17), 1);
    const std::pair<std::uint16_t, std::uint16_t> written{4095, 17};
    EXPECT_EQ(fx.device->state().rom.at(4), written);
    std::uint8_t a, b, c, d;
    ASSERT_EQ(fx.link.ReadLightLevels(a, b, c, d), 1);
    EXPECT_EQ((std::array<int, 4>{a, b, c, d}), (std::array<int, 4>{1, 2, 3, 4}));
    std::uint16_t version = 0;
    ASSERT_EQ(fx.link.ReadDeviceVersion(version), 1);
    EXPECT_EQ(version, 0x0207);
    ASSERT_EQ(fx.link.WriteExposure(0x1F4), 1);
    int exposure = 0;
    ASSERT_EQ(fx.link.ReadExposure(exposure), 1);
    EXPECT_EQ(exposure, 0x1F4);
    EXPECT_EQ(fx.device->state().registers.at(3), 0x01);
    EXPECT_TRUE(fx.link.VerifySensorRegister(4, 0xF4));
    EXPECT_FALSE(fx.link.VerifySensorRegister(4, 0xF5));
    ASSERT_EQ(fx.link.BeginWizardMode(), 1);
    EXPECT_TRUE(fx.device->state().wizard_mode);
    // A record whose first byte has its top bits set is echoed masked to 0x3F, and still passes.
    EXPECT_EQ(fx.link.SendAreaRecord(0xFB, 0xBB, 0xBB, 0xBB), 1);
}

TEST(DeviceLinkCommands, FaultyRepliesFailWithTheirLogLine) {
    struct Case {
        sim::Fault fault;
        int want;
        const char* line;
    };
    const Case cases[] = {
        {sim::Fault::BadChecksum, 0, "Check sum error..."},
        {sim::Fault::WrongEcho, 0, "Command error!"},
        {sim::Fault::ShortRead, 0, "Read Data Length error!"},
        {sim::Fault::NoReply, 0, "Read Data count error!"},
        {sim::Fault::Echo17, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        Fixture fx;
        fx.device->inject(c.fault);
        std::uint8_t value = 0;
        EXPECT_EQ(fx.link.ReadSensorRegister(0x46, value), c.want);
        if (c.line) {
            EXPECT_TRUE(fx.log.contains(c.line));
        }
        if (c.fault == sim::Fault::NoReply) {
            EXPECT_TRUE(fx.log.contains("Read Data Time out..."));
        }
        // The port is fine for the next command.
        EXPECT_EQ(fx.link.SendCommand18(), 1);
    }
}

TEST(DeviceLinkCommands, StaleReportsAreDroppedBeforeACommand) {
    Fixture fx;
    sim::DeviceState s = fx.device->state();
    s.reporting = true;
    fx.device->set_state(s);
    fx.device->push_point(sim::point_frame(0x10, 800, 800));
    fx.device->push_point(sim::point_frame(0x10, 808, 800));
    std::uint16_t version = 0;
    EXPECT_EQ(fx.link.ReadDeviceVersion(version), 1);
    EXPECT_TRUE(fx.log.contains("Dropped 2 stale reports"));
}

TEST(DeviceLinkCommands, APointReportBeforeTheReplyIsPassedOver) {
    Fixture fx;
    fx.device->inject(sim::Fault::PointFirst, 2);
    std::uint8_t value = 0;
    EXPECT_EQ(fx.link.ReadSensorRegister(0x46, value), 1);
    EXPECT_TRUE(fx.log.contains("Skipped 1 point reports while waiting for the reply to command 08"));
    EXPECT_EQ(fx.link.SendAreaRecord(0x3B, 0xBB, 0xBB, 0xBB), 1);
    EXPECT_TRUE(fx.log.contains("Skipped 1 point reports while waiting for the reply to command 0c"));
    EXPECT_FALSE(fx.log.contains("Command error!"));
}

// Commands sent while the device streams a report every 100 microseconds all get their own replies.
TEST(DeviceLinkCommands, CommandsSucceedWhileTheDeviceStreams) {
    Fixture fx;
    sim::DeviceState s = fx.device->state();
    s.reporting = true;
    fx.device->set_state(s);
    std::vector<sim::Frame> stream;
    for (int i = 0; i < 50000; ++i)
        stream.push_back(sim::point_frame(0x10, static_cast<std::uint16_t>(800 + i % 64), 800));
    fx.device->play(stream, 100);
    int failed = 0;
    for (int i = 0; i < 400; ++i) {
        std::uint8_t value = 0;
        const auto reg = static_cast<std::uint8_t>(0x20 + (i / 2) % 16);  // written, then read back
        if (i % 2 == 0)
            failed += fx.link.WriteSensorRegister(reg, static_cast<std::uint8_t>(i)) != 1;
        else
            failed +=
                fx.link.ReadSensorRegister(reg, value) != 1 || value != static_cast<std::uint8_t>(i - 1);
    }
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(fx.log.contains("Command error!"));
    fx.device->unplug();  // ends the stream
    fx.device->wait_played();
}

TEST(DeviceLinkCommands, AStreamWithoutAReplyStillTimesOut) {
    Fixture fx;
    sim::DeviceState s = fx.device->state();
    s.reporting = true;
    fx.device->set_state(s);
    std::vector<sim::Frame> stream;
    for (int i = 0; i < 10000; ++i) stream.push_back(sim::point_frame(0x10, 800, 800));
    fx.device->play(stream, 200);
    fx.device->inject(sim::Fault::NoReply);
    const auto start = std::chrono::steady_clock::now();
    std::uint8_t value = 0;
    EXPECT_EQ(fx.link.ReadSensorRegister(0x46, value), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(fx.log.contains("Read Data count error!"));
    EXPECT_TRUE(fx.log.contains("Skipped"));
    EXPECT_GE(took, std::chrono::milliseconds(450));
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    fx.device->unplug();
    fx.device->wait_played();
}

TEST(DeviceLinkCommands, AreaRecordsUseTheirOwnChecksAndTexts) {
    Fixture fx;
    fx.device->inject(sim::Fault::ShortRead);
    EXPECT_EQ(fx.link.SendAreaRecord(0x3B, 0xBB, 0xBB, 0xBB), 0);
    EXPECT_TRUE(fx.log.contains("Data Length error!"));
    EXPECT_TRUE(fx.log.contains("Rece a5 "));
    // A device that echoes other bytes than it was sent.
    fx.device->set_handler(0x0C, [](const sim::Frame&, sim::DeviceState&) {
        return std::optional<std::array<std::uint8_t, 5>>({0, 1, 2, 3, 4});
    });
    fx.log.sink().clear();
    EXPECT_EQ(fx.link.SendAreaRecord(0x01, 0x02, 0x03, 0x05), 0);
    EXPECT_TRUE(fx.log.contains("Rece "));
}

TEST(DeviceLinkCommands, BadLinkValuesFailEveryCommandWithoutIo) {
    for (int variant = 0; variant < 2; ++variant) {
        Fixture fx;
        if (variant == 0) {
            fx.link.set_link_word(0x10000);
        } else {
            fx.link.set_group(16);
        }
        int x, y;
        std::uint16_t v;
        std::uint8_t a, b, c, d;
        EXPECT_EQ(fx.link.ReadRomPoint(0, x, y), 0);
        EXPECT_EQ(fx.link.StartReporting(), 0);
        EXPECT_EQ(fx.link.StopReporting(), 0);
        EXPECT_EQ(fx.link.ReadDeviceVersion(v), 0);
        EXPECT_EQ(fx.link.ReadLightLevels(a, b, c, d), 0);
        EXPECT_EQ(fx.link.SendAreaRecord(1, 2, 3, 4), 0);
        EXPECT_EQ(fx.link.WriteGainAndCmosTable(), 0);
        EXPECT_TRUE(fx.device->received().empty());
    }
    Fixture fx;
    fx.link.set_link_word(0xFFFF);
    EXPECT_EQ(fx.link.SendCommand18(), 1);
}

TEST(DeviceLinkCommands, WithoutAPortEveryCommandFails) {
    Fixture fx;
    fx.link.DetachPort();
    std::uint16_t v;
    EXPECT_EQ(fx.link.ReadDeviceVersion(v), 0);
    EXPECT_EQ(fx.link.StartReporting(), 0);
    EXPECT_EQ(fx.link.Reopen(), 0);
}

TEST(HidPort, AShortOrFailedWriteRefusesIoUntilReopened) {
    for (sim::Fault fault : {sim::Fault::WriteFails, sim::Fault::ShortWrite}) {
        Fixture fx;
        fx.device->inject(fault);
        EXPECT_EQ(fx.link.StartReporting(), 0);  // the device never got it: no success
        EXPECT_FALSE(fx.device->state().reporting);
        EXPECT_LT(fx.port.frame_length(), FRAMELENGTH);
        EXPECT_EQ(fx.link.SendCommand18(), 0);
        Frame buf{};
        EXPECT_EQ(fx.port.Read(13, buf.data(), 10), 0);
        const std::size_t sent = fx.device->received().size();
        EXPECT_EQ(fx.port.Close(), 1);
        EXPECT_EQ(fx.port.frame_length(), FRAMELENGTH);
        EXPECT_EQ(fx.port.Open(), 1);
        EXPECT_EQ(fx.link.SendCommand18(), 1);
        EXPECT_EQ(fx.device->received().size(), sent + 1);
        EXPECT_EQ(fx.port.frame_length(), HID_REPORT_LENGTH);
    }
}

TEST(HidPort, OpenCloseAndUnplug) {
    Fixture fx;
    EXPECT_EQ(fx.port.Open(), 0);  // already open
    EXPECT_EQ(fx.port.IsPresent(), 1);
    EXPECT_EQ(fx.port.input_report_length(), 14);
    Frame buf{};
    EXPECT_EQ(fx.port.ReadReport(buf.data()), 0);  // nothing there: a time-out, logged
    EXPECT_TRUE(fx.log.contains("Read Data Time out..."));
    fx.device->unplug();
    EXPECT_EQ(fx.port.Read(13, buf.data(), 10), 0);
    EXPECT_TRUE(fx.log.contains("Read Data Error"));
    EXPECT_EQ(fx.link.SendCommand18(), 0);
    EXPECT_EQ(fx.link.Reopen(), 0);  // the device is gone
    EXPECT_EQ(fx.port.IsOpen(), 0);
    EXPECT_EQ(fx.port.IsPresent(), 0);
    EXPECT_EQ(fx.port.WriteThreaded(buf.data()), 0);
    fx.device->replug();
    EXPECT_EQ(fx.link.Reopen(), 1);
    EXPECT_EQ(fx.link.SendCommand18(), 1);
}

TEST(HidPort, PassesOverOtherProductsOfTheVendorAndReportsNotReady) {
    auto device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend sim_backend(device);
    ListingBackend backend(sim_backend);
    platform::HidDeviceInfo pen;
    pen.path = "sim:pen";
    pen.vendor_id = TOUCH_DEVICE_VENDOR_ID;
    pen.product_id = 0x0009;
    pen.caps.input_report_length = 27;
    pen.caps.output_report_length = 27;
    backend.extra = {pen};
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CHidPort port(backend, profile, cmos);
    platform::ScopedCapture log;
    ASSERT_EQ(port.Open(), 1);
    EXPECT_EQ(port.product_id(), 0x0001);
    port.Close();
    // A touch interface that is listed but does not open yet.
    platform::HidDeviceInfo early = pen;
    early.path = "sim:not-yet";
    early.caps.input_report_length = 14;
    early.caps.output_report_length = 14;
    backend.extra = {early};
    EXPECT_EQ(port.Open(), OPEN_NOT_READY);
    EXPECT_EQ(port.IsOpen(), 0);
    // A reopen that only got "not ready" has no port to talk to, so it must not count as done.
    platform::ManualClock clock{1'000'000};
    TestLink link{profile, cmos, clock};
    link.AttachPort(&port);
    EXPECT_EQ(link.Reopen(), 0);
    EXPECT_EQ(port.IsOpen(), 0);
}

TEST(HidPort, ANewProductIdReloadsTheProfileAndRegisterList) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "link_command_reload";
    std::filesystem::create_directories(folder);
    DeviceProfileValues v;
    v.product_id = 0x0001;
    v.model = "T10";
    v.command_delay_ms = 7;
    v.camera_gain = 9;
    {
        std::FILE* f = std::fopen((folder / "Data.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "%s\n", ScrambleLine(format_profile_line(v)).c_str());
        std::fclose(f);
        f = std::fopen((folder / "CMOS.dat").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (const char* l : {"PID 1", "20 5", "21 6"}) std::fprintf(f, "%s\n", ScrambleLine(l).c_str());
        std::fclose(f);
    }
    auto device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend(device);
    CDeviceProfile profile(folder);
    CCmosFile cmos(folder);
    CHidPort port(backend, profile, cmos);
    platform::ManualClock clock(1'000'000);
    TestLink link(profile, cmos, clock);
    link.AttachPort(&port);
    ASSERT_EQ(port.Open(), 1);
    EXPECT_EQ(profile.values().command_delay_ms, 7);
    EXPECT_EQ(cmos.entries().size(), 2u);
    const platform::TickMs before = clock.now_ms();
    ASSERT_EQ(link.WriteGainAndCmosTable(), 1);
    // Gain and two table entries, each written, settled for 100 ms and read back; every exchange also
    // waits the command delay.
    EXPECT_EQ(clock.now_ms() - before, 3u * 100 + 6u * 7);
    const sim::DeviceState s = device->state();
    EXPECT_EQ(s.registers.at(0x46), 9);
    EXPECT_EQ(s.registers.at(0x20), 5);
    EXPECT_EQ(s.registers.at(0x21), 6);
    std::filesystem::remove_all(folder);
}

TEST(DeviceLinkCommands, GainTableStopsAtTheFirstMismatch) {
    Fixture fx;
    fx.cmos.set_entries({0x0520, 0x0621});
    fx.device->set_handler(0x08, [](const sim::Frame& f, sim::DeviceState& s) {
        const std::uint8_t v = f[9] == 0x20 ? 0xEE : s.registers[f[9]];
        return std::optional<std::array<std::uint8_t, 5>>({0, 0, f[9], 0, v});
    });
    EXPECT_EQ(fx.link.WriteGainAndCmosTable(), 0);
    EXPECT_EQ(fx.device->state().registers.count(0x21), 0u);
}

TEST(DeviceLinkCommands, RegisterRetryReopensBetweenTries) {
    Fixture fx;
    fx.device->inject(sim::Fault::BadChecksum, 2);
    EXPECT_EQ(fx.link.WriteSensorRegisterRetry(0x10, 1, 3), 1);
    EXPECT_EQ(fx.link.opens, 2);
    fx.device->inject(sim::Fault::BadChecksum, 3);
    EXPECT_EQ(fx.link.WriteSensorRegisterRetry(0x10, 1, 3), 0);
    EXPECT_EQ(fx.link.opens, 5);
    // A reopen that fails ends the tries at once.
    fx.device->inject(sim::Fault::BadChecksum, 1);
    fx.backend.set_present(false);
    EXPECT_EQ(fx.link.WriteSensorRegisterRetry(0x10, 1, 3), 0);
    EXPECT_EQ(fx.link.opens, 6);
}

TEST(DebugLog, CutsAtItsBufferSize) {
    platform::ScopedCapture log;
    const std::string big(DEBUG_LOG_CHARS * 2, 'a');
    DebugLog("%s", big.c_str());
    ASSERT_EQ(log.sink().lines().size(), 1u);
    EXPECT_EQ(log.sink().lines()[0].size(), DEBUG_LOG_CHARS - 1);
}
