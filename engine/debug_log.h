#pragma once
// The engine's one log. Every line goes through the platform's debug-output channel; there is no log
// file. Lines are formatted into a zeroed buffer of DEBUG_LOG_CHARS characters, longer text is cut.

#include <cstddef>
#include <cstdint>
#include <span>

constexpr std::size_t DEBUG_LOG_CHARS = 5120;

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// `prefix` followed by every byte as "%02x " on one line (the engine's dump of a frame).
void DebugLogBytes(const char* prefix, std::span<const std::uint8_t> bytes);
