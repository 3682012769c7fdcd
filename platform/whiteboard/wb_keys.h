#pragma once
// Qt key numbers to the system's virtual-key codes; 0 for keys the programs do not know.

#include <cstdint>

namespace platform::wb {
std::uint32_t vk_from_qt_key(int qt_key);
}
