#pragma once
// The process-wide reader behind the exports, for tests that put a simulated device in its place.

#include <mutex>

#include "hueprobe/pen_reader.h"

namespace hueprobe {

std::mutex& api_mutex();  // held by every export
PenReader& process_reader();

}  // namespace hueprobe
