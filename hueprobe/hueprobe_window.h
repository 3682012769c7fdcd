#pragma once
// How a C++ caller names its window to the reader: the loop that delivers to it and its id there.
//   HueProbeWindow target{&loop, window_id};
//   HPRStartReadData(&target);

#include "hueprobe/hueprobe.h"
#include "platform/message.h"

struct HueProbeWindow {
    platform::MessageLoop* loop = nullptr;
    platform::WindowId id = platform::NO_WINDOW;
};
