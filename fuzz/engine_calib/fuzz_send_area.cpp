// The send area fed with what the device reports in the interference-light test (flag, x, y entries,
// 12-bit y as the device sends it) and with an arbitrary boundary: every pipeline must end and stay inside
// its layers. Input: 1 byte grid size, 1 byte dilation, then 4 bytes per light entry until a 0xFF 0xFF
// marker, then 2 bytes per boundary point.
#include <cstddef>
#include <cstdint>

#include "engine/area/send_area.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    AreaParams p;
    p.device_width = 8 + (data[0] & 0x3F);
    p.device_height = 6 + (data[0] >> 2);
    p.light_dilation = (data[1] & 0x0F) - 2;
    p.area_dilation = (data[1] >> 4) - 2;
    data += 2;
    size -= 2;
    CSendArea area(p);
    while (size >= 4 && !(data[0] == 0xFF && data[1] == 0xFF)) {
        const std::uint8_t flag = (data[0] & 1)   ? LIGHT_SEGMENT_START
                                  : (data[0] & 2) ? LIGHT_SEGMENT_END
                                                  : data[0];
        area.add_light_point({flag, data[1] % (p.device_width + 1), ((data[3] & 0x0F) << 8) | data[2]});
        data += 4;
        size -= 4;
    }
    if (size >= 2) {
        data += 2;
        size -= 2;
    }
    area.RunLightPipeline();
    for (int round = 0; round < 2; ++round) {
        const std::uint8_t* d = data;
        for (std::size_t n = size; n >= 2; n -= 2, d += 2)
            area.boundary().push_back({d[0] % (p.device_width + 1), d[1] % (p.device_height + 1)});
        if (round == 0)
            area.RunAreaPipelineC();
        else
            area.RunAreaPipelineA();
    }
    return 0;
}
