#pragma once
// The monitors as the desktop arranges them, in root-window pixels.

#include <vector>

namespace platform::qt {

struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;  // left + width
    int bottom = 0;
    bool primary = false;
};

std::vector<ScreenRect> screens();

}  // namespace platform::qt
