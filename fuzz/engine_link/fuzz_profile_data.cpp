// "Data.dat" of any content: the profile is either applied whole or left at its defaults; and whatever
// values were applied, the parsers, the calibration and the send area work with them without fault.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/area/send_area.h"
#include "engine/calib/calib_targets.h"
#include "engine/calib/profile_params.h"
#include "engine/device_link.h"
#include "engine/device_profile.h"
#include "platform/clock.h"
#include "platform/debug_log.h"

namespace {

class NullSink final : public platform::DebugSink {
public:
    void write(std::string_view) override {}
};

class QuietLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int id) override {
        if (id < 0 || id >= MG_MPP_POINTS_CNT) __builtin_trap();
    }
};

void append_report(std::vector<std::uint8_t>& out, std::uint8_t pens, int x8, int y8) {
    std::array<std::uint8_t, FRAMELENGTH> f{DEVICE_FRAME_HEAD, 0, 0, 0, 0, CMD_REPORT, 0, pens};
    f[8] = static_cast<std::uint8_t>(x8 >> 8);
    f[9] = static_cast<std::uint8_t>(x8);
    f[10] = static_cast<std::uint8_t>(y8 >> 8);
    f[11] = static_cast<std::uint8_t>(y8);
    f[FRAME_CHECKSUM] = frame_checksum(f.data());
    out.insert(out.end(), f.begin(), f.end());
}

// The applied values where the engine takes them: two pens and a single pen moving about, a calibration
// laid out and built on one monitor, and a send area drawn through it.
void exercise(const CDeviceProfile& profile) {
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    platform::ManualClock clock(1'000'000);
    QuietLink link(profile, cmos, clock);
    std::vector<std::uint8_t> reports;
    for (int step = 0; step < 6; ++step) {
        reports.clear();
        append_report(reports, 0x20, 800 + 400 * step, 900);
        append_report(reports, 0x21, 4000 - 300 * step, 3000);
        append_report(reports, 0xFF, 2000 + 700 * step, 1500);
        std::size_t consumed = 0;
        link.ParseMultiPen(reports.data(), reports.size(), consumed);
        link.ParseSinglePen(reports.data(), reports.size(), consumed);
        clock.advance(8 + 40 * (step % 3));
    }
    link.ReleaseAllContacts();

    using namespace engine;
    const CalibParams cp = calib_params_from(profile.values());
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    CCalibMapper mapper;
    mapper.SetGridSize(cp.point_count);
    const CalibTargets t = MakeTargets(CalibLayout::ColumnSnake, 0, EnumMonitorRects(one), mapper.grid(), cp);
    std::array<CalibPoint, MAX_CALIB_POINTS> samples{};
    for (int i = 0; i < t.count; ++i)
        samples[static_cast<std::size_t>(i)] = {t.points[static_cast<std::size_t>(i)].x / 2.4f,
                                                t.points[static_cast<std::size_t>(i)].y / 1.8f};
    PixelRect area;
    BuildCalibration(mapper, CalibLayout::ColumnSnake, {samples.data(), static_cast<std::size_t>(t.count)},
                     t.list(), t.monitor, cp, area);
    float sx, sy;
    for (float d : {-300.0f, 0.0f, 250.0f, 400.0f, 900.0f}) mapper.DeviceToScreen(d, d * 0.7f, sx, sy);

    CSendArea send(area_params_from(profile.values()));
    if (!send.usable()) return;
    send.Rasterize(mapper, area.left, area.top, area.right, area.bottom);
    send.RunAreaPipelineC();
    send.add_light_point({LIGHT_SEGMENT_START, 10, 5});
    send.add_light_point({LIGHT_SEGMENT_END, 40, 5});
    send.RunLightPipeline();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static NullSink quiet;
    platform::set_debug_sink(&quiet);
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const std::uint16_t pid = size >= 2 ? static_cast<std::uint16_t>(data[0] & 0x0F) : 1;
    const int applied = profile.LoadFrom(in, pid);
    const DeviceProfileValues& v = profile.values();
    int count = v.calib_point_count;
    if (ValidateCalibPointCount(count) != 1) __builtin_trap();
    if (v.model.size() > 3) __builtin_trap();
    if (v.wizard_enabled != 0 && v.wizard_enabled != 1) __builtin_trap();
    if (!applied && format_profile_line(v) != format_profile_line(DeviceProfileValues{})) __builtin_trap();
    if (applied) exercise(profile);
    platform::set_debug_sink(nullptr);
    return 0;
}
