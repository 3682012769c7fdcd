#include "engine/area/area_record.h"

namespace engine {

AreaRecord EncodeAreaRecord(const AreaRun& run) {
    const unsigned x1 = static_cast<unsigned>(run.x1) & 0x3FF;
    const unsigned x2 = static_cast<unsigned>(run.x2) & 0x3FF;
    const unsigned y = static_cast<unsigned>(run.y) & 0x3FF;
    return {static_cast<std::uint8_t>(y >> 4),
            static_cast<std::uint8_t>(((y << 4) | ((x2 >> 6) & 0x0F)) & 0xFF),
            static_cast<std::uint8_t>(((x2 << 2) | ((x1 >> 8) & 3)) & 0xFF),
            static_cast<std::uint8_t>(x1 & 0xFF)};
}

AreaRun DecodeAreaRecord(const AreaRecord& r) {
    AreaRun run;
    run.y = (r[0] << 4) | (r[1] >> 4);
    run.x2 = ((r[1] & 0x0F) << 6) | (r[2] >> 2);
    run.x1 = ((r[2] & 3) << 8) | r[3];
    return run;
}

}  // namespace engine
