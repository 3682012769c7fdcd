// A calibration point list as it comes back from the device's memory: the check, both builds, and mapping
// through whatever was built. Input: 2 bytes device width and height (in 8-unit steps, 0 = default), then
// 3 bytes per slot (two 12-bit values), slot 0 holding the count.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/calib/calib_mapper.h"
#include "engine/calib/calib_targets.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    CalibParams params;
    if (data[0]) params.device_width = data[0] * 8;
    if (data[1]) params.device_height = data[1] * 8;
    data += 2;
    size -= 2;

    std::array<PixelPoint, 50> slots{};
    std::size_t n = 0;
    for (; n < slots.size() && size >= 3; ++n, data += 3, size -= 3)
        slots[n] = {data[0] | ((data[1] & 0x0F) << 8), (data[1] >> 4) | (data[2] << 4)};
    int count = 0;
    (void)IsRomPointListValid({slots.data(), n}, params.device_width, params.device_height, count);

    std::array<CalibPoint, MAX_CALIB_POINTS> samples{};
    for (std::size_t i = 1; i < n; ++i) samples[i - 1] = {float(slots[i].x), float(slots[i].y)};
    const MonitorInfo one[] = {{{0, 0, 1920, 1080}, true}};
    for (CalibLayout layout : {CalibLayout::ColumnSnake, CalibLayout::Rows}) {
        CCalibMapper mapper;
        mapper.SetGridSize(count);
        const CalibTargets t = MakeTargets(layout, 0, EnumMonitorRects(one), mapper.grid(), params);
        PixelRect stored;
        const std::size_t have = n > 0 ? n - 1 : 0;
        (void)BuildCalibration(mapper, layout, {samples.data(), have}, t.list(), t.monitor, params, stored);
        for (int y = -600; y <= 1300; y += 97)
            for (int x = -600; x <= 1500; x += 89) {
                float sx, sy;
                mapper.DeviceToScreen(float(x), float(y), sx, sy);
                (void)mapper.ScreenToDevice(x * 2, y * 2);
            }
    }
    return 0;
}
