// Send-area runs travel to the simulated device as command-12 records and come back intact.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/area/area_record.h"
#include "engine/area/send_area.h"
#include "engine/calib/calib_targets.h"
#include "engine/calib/profile_params.h"
#include "engine/device_link.h"
#include "platform/debug_log.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

class TestLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return port() ? port()->Open() : 0; }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int) override {}
};

int send(CDeviceLink& link, const engine::AreaRecord& r) {
    return link.SendAreaRecord(r[0], r[1], r[2], r[3]);
}

}  // namespace

TEST(AreaTransfer, SimulatedDeviceTakesTheRuns) {
    auto device = std::make_shared<sim::SimTouchDevice>();
    sim::SimHidBackend backend{device};
    CDeviceProfile profile{std::filesystem::path("/nonexistent")};
    CCmosFile cmos{std::filesystem::path("/nonexistent")};
    CHidPort port{backend, profile, cmos};
    platform::ManualClock clock{1'000'000};
    TestLink link{profile, cmos, clock};
    platform::ScopedCapture log;
    ASSERT_EQ(port.Open(), 1);
    link.AttachPort(&port);

    // A calibration from the profile's defaults: the device sees the screen scaled into 40..760 x 30..570.
    const engine::CalibParams params = engine::calib_params_from(profile.values());
    const engine::MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    engine::CCalibMapper mapper;
    mapper.SetGridSize(params.point_count);
    const engine::CalibTargets t = engine::MakeTargets(engine::CalibLayout::ColumnSnake, 0,
                                                       engine::EnumMonitorRects(one), mapper.grid(), params);
    std::vector<engine::CalibPoint> samples;
    for (const engine::PixelPoint& p : t.list()) samples.push_back({40 + p.x * 0.375f, 30 + p.y * 0.5f});
    engine::PixelRect stored;
    ASSERT_EQ(engine::BuildCalibration(mapper, engine::CalibLayout::ColumnSnake, samples, t.list(), t.monitor,
                                       params, stored),
              1);
    engine::CSendArea area(engine::area_params_from(profile.values()));
    area.Rasterize(mapper, stored.left, stored.top, stored.right, stored.bottom);
    area.RunAreaPipelineB();
    ASSERT_FALSE(area.runs().empty());
    ASSERT_TRUE(area.fits_device());
    // Rows 22..578 (the outline at 30 and 570, dilated by 8), each from x 32 to 768.
    EXPECT_EQ(area.runs().front(), (engine::AreaRun{32, 768, 22}));
    EXPECT_EQ(area.runs().back(), (engine::AreaRun{32, 768, 578}));

    for (int i = 0; i < engine::AREA_HEADER_REPEATS; ++i)
        ASSERT_EQ(send(link, engine::AREA_HEADER_RECORD), 1);
    for (const engine::AreaRun& run : area.runs()) ASSERT_EQ(send(link, engine::EncodeAreaRecord(run)), 1);
    for (int i = 0; i < engine::AREA_HEADER_REPEATS; ++i)
        ASSERT_EQ(send(link, engine::AREA_TRAILER_RECORD), 1);

    const std::vector<std::array<std::uint8_t, 4>> got = device->state().area_records;
    const std::size_t n = area.runs().size();
    ASSERT_EQ(got.size(), n + 2 * engine::AREA_HEADER_REPEATS);
    for (int i = 0; i < engine::AREA_HEADER_REPEATS; ++i) {
        EXPECT_EQ(got[i], engine::AREA_HEADER_RECORD);
        EXPECT_EQ(got[engine::AREA_HEADER_REPEATS + n + i], engine::AREA_TRAILER_RECORD);
    }
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(engine::DecodeAreaRecord(got[engine::AREA_HEADER_REPEATS + i]), area.runs()[i]) << i;
}
