#pragma once
// The reader's debug output: printf-style, formatted into 1000 characters (longer text is cut).

namespace hueprobe {

void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace hueprobe
