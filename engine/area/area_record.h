#pragma once
// The four argument bytes of one send-area record (command 12): the header, one record per run, and the
// trailer. The device echoes them in its reply.

#include <array>
#include <cstdint>

#include "engine/area/send_area.h"

namespace engine {

using AreaRecord = std::array<std::uint8_t, 4>;

inline constexpr AreaRecord AREA_HEADER_RECORD = {0x3B, 0xBB, 0xBB, 0xBB};
inline constexpr AreaRecord AREA_TRAILER_RECORD = {0x3F, 0xFF, 0xFF, 0xFF};
// The header and the trailer are each sent this many times.
inline constexpr int AREA_HEADER_REPEATS = 5;

// A run as 10-bit values: y in bytes 8 and 9, x2 in 9 and 10, x1 in 10 and 11. Values are taken modulo
// 1024; the send area never produces larger ones.
AreaRecord EncodeAreaRecord(const AreaRun& run);
AreaRun DecodeAreaRecord(const AreaRecord& record);

}  // namespace engine
