#include "devshell/device_prep.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "devshell/shell_messages.h"
#include "devshell/tests/device_prep_rig.h"

namespace devshell::preptest {
namespace {

constexpr std::uint8_t CMD_ROM_READ = 0x00;
constexpr std::uint8_t CMD_ROM_WRITE = 0x01;
constexpr std::uint8_t CMD_REGISTER_WRITE = 0x07;
constexpr std::uint8_t CMD_PARAMETER = 0x09;
constexpr std::uint8_t CMD_LIGHT = 0x0B;
constexpr std::uint8_t CMD_AREA = 0x0C;
constexpr std::uint8_t CMD_RESET = 0x12;
constexpr std::uint8_t CMD_RESOLUTION = 0x17;

std::vector<std::string> stage_icons(const std::vector<std::string>& icons) {
    std::vector<std::string> out;
    for (const std::string& i : icons)
        if (i.rfind("Icon", 0) == 0) out.push_back(i);
    return out;
}

// The area the device was sent, split into header, rows and trailer.
struct SentArea {
    int headers = 0, rows = 0, trailers = 0;
};
SentArea sent_area(const sim::DeviceState& s) {
    SentArea a;
    for (const auto& r : s.area_records) {
        if (r == AREA_HEADER)
            ++a.headers;
        else if (r == AREA_TRAILER)
            ++a.trailers;
        else
            ++a.rows;
    }
    return a;
}

TEST(DevicePrep, HealthyDeviceUsesItsOwnListAndStartsReading) {
    PrepRig rig;
    const auto points = rig.camera_points_for_targets();
    rig.store_in_device(points);
    const platform::TickMs start = rig.clock.now_ms();

    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);

    EXPECT_EQ(stage_icons(rig.icons()), (std::vector<std::string>{"Icon0.ico", "Icon1.ico", "Icon2.ico",
                                                                  "Icon3.ico", "Icon4.ico", "Icon5.ico"}));
    EXPECT_EQ(rig.last_icon(), "TrayDeviceEnable.ico");
    EXPECT_EQ(rig.last_tip(), "Ready");
    EXPECT_TRUE(rig.dlg->device_present);
    EXPECT_FALSE(rig.dlg->restart_requested);
    EXPECT_TRUE(rig.prep->user_area_valid);
    EXPECT_TRUE(rig.reading());
    // Failures alone are logged.
    for (const std::string& line : rig.log.sink().lines())
        EXPECT_EQ(line.find("ail"), std::string::npos) << line;

    const sim::DeviceState s = rig.sim->state();
    EXPECT_TRUE(s.resolution_800x600);
    EXPECT_EQ(s.parameters.at(2), 6);  // the profile's threshold
    // Sensor kind 2: mode register left at 3, exposure 500 = 0x01F4 (high register 3 follows mode), gain 3.
    EXPECT_EQ(s.registers.at(0x10), 0x0C);
    EXPECT_EQ(s.registers.at(0xA0), 0x4B);
    EXPECT_EQ(s.registers.at(4), 0xF4);
    EXPECT_EQ(s.registers.at(0x46), 0x30);
    EXPECT_GE(s.resets, 2);  // before the light test and before the rows
    const SentArea area = sent_area(s);
    EXPECT_EQ(area.headers, 5);
    EXPECT_EQ(area.trailers, 5);
    EXPECT_GT(area.rows, 100);
    EXPECT_LE(area.rows, 757);
    // The device's list replaced the saved one, and the user area is the calibration's.
    const DeviceSettings& st = rig.dlg->settings();
    EXPECT_EQ(st.point_count, 9);
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(st.points[i].x, points[i].x) << i;
    EXPECT_GT(st.detect_right, st.detect_left);
    EXPECT_GT(st.detect_bottom, st.detect_top);
    // The waits of the whole run on the UI thread: 100 + 10 + 100 + 10 + 500 + 100 ms, and the
    // exposure's pause.
    EXPECT_LE(rig.clock.now_ms() - start, 1000u);

    // Nothing changed: the next call only reports the presence.
    const std::size_t updates = rig.tray.updates.size();
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
    EXPECT_EQ(rig.tray.updates.size(), updates);
}

TEST(DevicePrep, PolledDeviceStartsItsPollingThread) {
    PrepRig rig("S");
    rig.store_in_device(rig.camera_points_for_targets());
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
    EXPECT_TRUE(rig.device->process_thread_running());
    EXPECT_FALSE(rig.device->stream_threads_running());
}

TEST(DevicePrep, InvalidDeviceListIsReplacedByTheSavedOne) {
    PrepRig rig;
    const auto points = rig.camera_points_for_targets();
    rig.store_in_settings(points);  // the device's memory is empty
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
    EXPECT_TRUE(rig.log.contains("The DetectPoints from device is Invalid!"));
    const sim::DeviceState s = rig.sim->state();
    ASSERT_EQ(s.rom.size(), 10u);
    EXPECT_EQ(s.rom.at(0).first, 9);
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(s.rom.at(static_cast<std::uint8_t>(i + 1)).first, points[i].x) << i;
        EXPECT_EQ(s.rom.at(static_cast<std::uint8_t>(i + 1)).second, points[i].y) << i;
    }
    EXPECT_EQ(rig.last_tip(), "Ready");
}

TEST(DevicePrep, LongSavedListCalibratesButStaysOutOfTheDevice) {
    PrepRig rig;
    const auto points = rig.camera_points_for_targets(36);
    ASSERT_EQ(points.size(), 36u);
    rig.store_in_settings(points);
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
    EXPECT_TRUE(rig.sim->state().rom.empty());
}

TEST(DevicePrep, NoUsableListWarnsToAlign) {
    PrepRig rig;  // empty device memory, nothing saved
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_TRUE(rig.log.contains("The DetectPoints from ini is Invalid!"));
    EXPECT_TRUE(rig.log.contains("There is no UserArea!!"));
    EXPECT_EQ(rig.last_icon(), "TrayDeviceWarning.ico");
    EXPECT_EQ(rig.last_balloon(), "Align again");
    EXPECT_TRUE(rig.dlg->alignment_error_shown);
    EXPECT_FALSE(rig.prep->user_area_valid);
    EXPECT_FALSE(rig.reading());
}

TEST(DevicePrep, RomReadsFollowTheStoredCount) {
    struct Case {
        int count;
        std::size_t reads;
        int result;
    };
    for (const Case c : {Case{9, 10, 0}, Case{60, 50, 0}, Case{120, 50, 2}}) {
        PrepRig rig;
        sim::DeviceState s = rig.sim->state();
        s.rom[0] = {static_cast<std::uint16_t>(c.count), 0};
        const auto points = rig.camera_points_for_targets();
        for (int i = 1; i < 50; ++i)
            s.rom[static_cast<std::uint8_t>(i)] = {static_cast<std::uint16_t>(points[(i - 1) % 9].x),
                                                   static_cast<std::uint16_t>(points[(i - 1) % 9].y)};
        rig.sim->set_state(s);
        ASSERT_EQ(rig.device->Open(), 1);
        EXPECT_EQ(rig.prep->ReadRomPoints(), c.result) << c.count;
        std::size_t reads = 0;
        for (const sim::Frame& f : rig.sim->received()) reads += f[5] == CMD_ROM_READ;
        EXPECT_EQ(reads, c.reads) << c.count;
        if (c.count == 60) {
            EXPECT_EQ(rig.device->point_count(), 9);
        }
    }
}

TEST(DevicePrep, RomReadOfASlotIsTriedElevenTimesAtMost) {
    struct Case {
        int spoiled;  // replies to the first reads of slot 0 that fail their checksum
        int result;
    };
    for (const Case c : {Case{10, 0}, Case{11, -1}}) {
        SCOPED_TRACE(c.spoiled);
        PrepRig rig;
        rig.store_in_device(rig.camera_points_for_targets());
        ASSERT_EQ(rig.device->Open(), 1);
        rig.sim->inject(sim::Fault::BadChecksum, c.spoiled);
        EXPECT_EQ(rig.prep->ReadRomPoints(), c.result);
        std::size_t slot_reads = 0;
        for (const sim::Frame& f : rig.sim->received()) slot_reads += f[5] == CMD_ROM_READ && f[7] == 0;
        EXPECT_EQ(slot_reads, 11u);
    }
}

TEST(DevicePrep, NoDeviceThenOneArrives) {
    PrepRig rig;
    rig.store_in_device(rig.camera_points_for_targets());
    rig.sim_backend.set_present(false);
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_TRUE(rig.log.contains("0.-----Open Device Fail!!!"));
    EXPECT_EQ(rig.last_icon(), "TrayDeviceDisable.ico");
    EXPECT_EQ(rig.last_tip(), "Gone");
    EXPECT_FALSE(rig.dlg->device_present);

    // Still absent: nothing is tried again.
    const std::size_t updates = rig.tray.updates.size();
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_EQ(rig.tray.updates.size(), updates);

    rig.sim_backend.set_present(true);
    ASSERT_TRUE(rig.loop.post(rig.dlg->window(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0));
    rig.loop.pump();
    rig.clock.advance(100);
    rig.loop.pump();
    EXPECT_EQ(rig.last_tip(), "Ready");
    EXPECT_TRUE(rig.dlg->device_present);
    EXPECT_TRUE(rig.reading());
}

TEST(DevicePrep, InterferenceLightIsMaskedAndReported) {
    PrepRig rig;
    rig.store_in_device(rig.camera_points_for_targets());
    // Two light points (a segment on row 200 from x 300 to 340), then the end code.
    auto replies = std::make_shared<std::vector<std::array<std::uint8_t, 4>>>();
    const auto point = [](std::uint8_t flag, int x, int y) {
        return std::array<std::uint8_t, 4>{flag, static_cast<std::uint8_t>(y & 0xFF),
                                           static_cast<std::uint8_t>(((x & 0x0F) << 4) | ((y >> 8) & 0x0F)),
                                           static_cast<std::uint8_t>(x >> 4)};
    };
    replies->push_back(point(0xBF, 300, 200));
    replies->push_back(point(0xFB, 340, 200));
    auto next = std::make_shared<std::size_t>(0);
    rig.sim->set_handler(CMD_LIGHT, [replies, next](const sim::Frame&, sim::DeviceState&) {
        std::array<std::uint8_t, 5> r{0, 0, 0, 0xFF, 0xFF};
        if (*next < replies->size()) {
            const auto& p = (*replies)[*next];
            r = {0, p[0], p[1], p[2], p[3]};
        }
        ++*next;
        return std::optional(r);
    });
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
    EXPECT_TRUE(rig.dlg->light_found);

    // A recalibration reports the masked light.
    *next = 0;
    ASSERT_TRUE(rig.loop.post(rig.dlg->window(), WM_DEVICE_RECALIBRATE, 0, 0));
    rig.loop.pump();
    EXPECT_EQ(rig.last_balloon(), "Light masked");
    EXPECT_EQ(rig.tray.updates.back().balloon_kind, BalloonKind::Information);
}

TEST(DevicePrep, EndlessLightStopsInsteadOfHanging) {
    PrepRig rig;
    rig.store_in_device(rig.camera_points_for_targets());
    rig.sim->set_handler(CMD_LIGHT, [](const sim::Frame&, sim::DeviceState&) {
        return std::optional(std::array<std::uint8_t, 5>{0, 0xBF, 10, 0x10, 0x10});
    });
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_TRUE(rig.log.contains("5.------Test Interfere Light fail!!!"));
    EXPECT_EQ(rig.last_tip(), "Gone");
}

TEST(DevicePrep, SilentLightTestGivesUpAfterThreeIdlePasses) {
    PrepRig rig;
    rig.store_in_device(rig.camera_points_for_targets());
    sim::DeviceState s = rig.sim->state();
    s.light_levels = {0, 0, 0, 0};  // never an end code
    rig.sim->set_state(s);
    const platform::TickMs start = rig.clock.now_ms();
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_EQ(rig.last_tip(), "Gone");
    // Four passes of 101 waits of 10 ms each (virtual time).
    EXPECT_GE(rig.clock.now_ms() - start, 4u * 101u * 10u);
    // Exactly: 101 reads in each of the first pass and the three passes after a reset.
    std::size_t reads = 0;
    for (const sim::Frame& f : rig.sim->received()) reads += f[5] == CMD_LIGHT;
    EXPECT_EQ(reads, 4u * 101u);
}

TEST(DevicePrep, DeviceThatStopsAnsweringFailsTheCameraStep) {
    PrepRig rig;
    rig.store_in_device(rig.camera_points_for_targets());
    rig.sim->set_handler(CMD_RESOLUTION, [](const sim::Frame&, sim::DeviceState&) {
        return std::optional<std::array<std::uint8_t, 5>>();
    });
    EXPECT_EQ(rig.prep->OpenAndPrepare(), -1);
    int fails = 0;
    for (const std::string& l : rig.log.sink().lines())
        fails += l.find("1.-----Set 800X600 Fail!!!") != std::string::npos;
    EXPECT_EQ(fails, 3);
    EXPECT_TRUE(rig.prep->force_open);
    EXPECT_FALSE(rig.reading());
}

TEST(DevicePrep, StuckDeviceCostsTheGuardTimeNotTheThread) {
    PrepRig rig("P", 1, 100);
    rig.store_in_device(rig.camera_points_for_targets());
    // Every write of the resolution command stays in the system (until the end).
    rig.backend.stall(CMD_RESOLUTION);
    EXPECT_EQ(rig.prep->OpenAndPrepare(), -1);
    int fails = 0;
    for (const std::string& l : rig.log.sink().lines())
        fails += l.find("1.-----Set 800X600 Fail!!!") != std::string::npos;
    EXPECT_GE(fails, 1);
    EXPECT_TRUE(rig.log.contains("HID write did not return in time"));
    rig.backend.release();
    rig.dlg->restart_requested = true;
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);  // opened again, the device answers
}

TEST(DevicePrep, UnplugDuringEachStep) {
    struct Case {
        const char* step;
        std::uint8_t command;
        int nth;
        int result;
        const char* log;
    };
    const Case cases[] = {
        {"resolution", CMD_RESOLUTION, 1, -1, "1.-----Set 800X600 Fail!!!"},
        {"registers", CMD_REGISTER_WRITE, 4, -1, nullptr},
        {"threshold", CMD_PARAMETER, 1, -1, "2.-----Set Threshold Fail!!!"},
        {"rom read", CMD_ROM_READ, 3, -1, "4.-----Read ROM Fail!!! : 2-----"},
        {"reset", CMD_RESET, 1, 0, nullptr},
        {"light", CMD_LIGHT, 1, 0, "5.------Test Interfere Light fail!!!"},
        {"area rows", CMD_AREA, 20, 0, "Send Area failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        PrepRig rig;
        const auto points = rig.camera_points_for_targets();
        rig.store_in_device(points);
        rig.backend.pull_at(c.command, c.nth);
        EXPECT_EQ(rig.prep->OpenAndPrepare(), c.result);
        EXPECT_TRUE(rig.backend.pulled());
        if (c.log) {
            EXPECT_TRUE(rig.log.contains(c.log));
        }
        EXPECT_FALSE(rig.reading());
        if (c.result == 0) {
            EXPECT_EQ(rig.last_tip(), "Gone");
        }

        // Plugged in again, the device comes up.
        rig.backend.plug_in();
        rig.dlg->restart_requested = true;
        EXPECT_EQ(rig.prep->OpenAndPrepare(), 1);
        EXPECT_TRUE(rig.reading());
    }
}

TEST(DevicePrep, AreaRecordsCarryTenBitRows) {
    EXPECT_EQ(area_row_record({0x3FF, 0x3FF, 0x3FF}), (AreaRecord{0x3F, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(area_row_record({1, 2, 3}), (AreaRecord{0x00, 0x30, 0x08, 0x01}));
    EXPECT_EQ(area_row_record({0x123, 0x2AB, 0x155}), (AreaRecord{0x15, 0x5A, 0xAD, 0x23}));
}

void refuse_first_row_twice(PrepRig& rig) {
    rig.store_in_device(rig.camera_points_for_targets());
    ASSERT_EQ(rig.prep->OpenAndPrepare(), 1);
    // The area again, with the first row refused twice.
    auto refusals = std::make_shared<int>(0);
    rig.sim->set_handler(CMD_AREA, [refusals](const sim::Frame& f, sim::DeviceState& s) {
        s.area_records.push_back({f[8], f[9], f[10], f[11]});
        const bool row = f[8] != 0x3B && f[8] != 0x3F && (f[8] & 0xC0) != 0xC0;
        if (row && *refusals < 2) {
            ++*refusals;
            return std::optional(std::array<std::uint8_t, 5>{0, 0, 0, 0, 0});
        }
        return std::optional(
            std::array<std::uint8_t, 5>{0, static_cast<std::uint8_t>(f[8] & 0x3F), f[9], f[10], f[11]});
    });
    sim::DeviceState s = rig.sim->state();
    s.area_records.clear();
    rig.sim->set_state(s);
    rig.prep->StopThreads();
    bool light = false;
    rig.device->set_report_flag(0);
    EXPECT_EQ(rig.prep->SendArea(light), 1);
}

TEST(DevicePrep, FailingRowIsSentAgain) {
    PrepRig rig;
    refuse_first_row_twice(rig);
    const auto records = rig.sim->state().area_records;
    ASSERT_GT(records.size(), 8u);
    EXPECT_EQ(records[5], records[6]);
    EXPECT_EQ(records[6], records[7]);
    EXPECT_TRUE(rig.log.contains("Send Area failed"));
}

TEST(DevicePrep, ProductFourMarksTheRepeatedRow) {
    PrepRig rig("P", 4);
    refuse_first_row_twice(rig);
    const auto records = rig.sim->state().area_records;
    ASSERT_GT(records.size(), 8u);
    EXPECT_EQ(records[6][0], records[5][0] | 0xC0);
    EXPECT_EQ(records[6][1], records[5][1]);
    EXPECT_TRUE(rig.log.contains("~ ----Send Area failed"));
}

}  // namespace
}  // namespace devshell::preptest

namespace devshell::preptest {
namespace {

// Light segments reported by the light test, one (start, end) pair per listed row.
void light_on_rows(PrepRig& rig, int first_row, int last_row, int x1, int x2, int step = 1) {
    auto replies = std::make_shared<std::vector<std::array<std::uint8_t, 5>>>();
    const auto point = [](std::uint8_t flag, int x, int y) {
        return std::array<std::uint8_t, 5>{0, flag, static_cast<std::uint8_t>(y & 0xFF),
                                           static_cast<std::uint8_t>(((x & 0x0F) << 4) | ((y >> 8) & 0x0F)),
                                           static_cast<std::uint8_t>(x >> 4)};
    };
    for (int y = first_row; y <= last_row; y += step) {
        replies->push_back(point(0xBF, x1, y));
        replies->push_back(point(0xFB, x2, y));
    }
    auto next = std::make_shared<std::size_t>(0);
    rig.sim->set_handler(CMD_LIGHT, [replies, next](const sim::Frame&, sim::DeviceState&) {
        std::array<std::uint8_t, 5> r{0, 0, 0, 0xFF, 0xFF};
        if (*next < replies->size()) r = (*replies)[*next];
        ++*next;
        if (*next > replies->size()) *next = 0;  // every light test sees the same list
        return std::optional(r);
    });
}

TEST(DevicePrep, TooMuchLightWarns) {
    PrepRig rig;
    rig.store_in_device(rig.camera_points_for_targets());
    light_on_rows(rig, 0, 599, 380, 420, 2);
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_TRUE(rig.log.contains("6.----RAM is not Enough"));
    EXPECT_TRUE(rig.log.contains("SendPointlist is "));
    EXPECT_EQ(rig.last_icon(), "TrayDeviceWarning.ico");
    EXPECT_EQ(rig.last_balloon(), "Too much light");
    EXPECT_FALSE(rig.reading());
    EXPECT_EQ(sent_area(rig.sim->state()).rows, 0);
}

TEST(DevicePrep, AreaTooLargeWarnsToAlign) {
    PrepRig rig;
    DeviceProfileValues v = rig.profile.values();
    v.device_width = 1000;
    v.device_height = 1000;
    rig.profile.set_values(v);
    // The screen over the whole of a camera image taller than the device's 757 rows.
    auto points = rig.camera_points_for_targets();
    for (auto& p : points) p = {(p.x - 100) * 1000 / 600, (p.y - 75) * 1000 / 450};
    rig.store_in_device(points);
    EXPECT_EQ(rig.prep->OpenAndPrepare(), 0);
    EXPECT_TRUE(rig.log.contains("6.----RAM is not Enough"));
    EXPECT_EQ(rig.last_balloon(), "Align again");
    EXPECT_TRUE(rig.dlg->alignment_error_shown);
    EXPECT_FALSE(rig.reading());
}

}  // namespace
}  // namespace devshell::preptest
