#pragma once
// What the reader makes of the pens' records: down, move and up per pen, with the rule that two pens
// closer than 80 px report nothing until they part (their points cannot be told apart then).

#include <array>
#include <cstdint>
#include <functional>

#include "hueprobe/pen_report.h"

namespace hueprobe {

constexpr int PEN_COUNT = 2;
constexpr std::int64_t NEAR_DISTANCE_SQUARED = 6400;  // 80 px
constexpr std::int32_t NO_POINT = -1;

struct PenState {
    std::int32_t x = NO_POINT, y = NO_POINT;            // last point, screen pixels
    std::int32_t last_x = NO_POINT, last_y = NO_POINT;  // last point reported
    int state = PEN_STATUS_LIFTED;
    bool near = false;
};

struct ScreenExtent {
    int width = 0;
    int height = 0;
};

// Receives (wParam, lParam) of each WM_HPR_PEN_DATA in order.
using PenMessageSink = std::function<void(std::uintptr_t wparam, std::intptr_t lparam)>;

std::uintptr_t pen_wparam(std::int32_t x, std::int32_t y);
std::intptr_t pen_lparam(int pen, int status);

class PenTracker {
public:
    explicit PenTracker(PenMessageSink sink) : m_sink(std::move(sink)) {}

    // One record of a valid report; the pen is its id - 1.
    void OnPenPoint(const PenRecord& record, ScreenExtent screen);
    // A new reading starts with no pen counted down; the pens' points and last statuses stay.
    void restart() { m_down_count = 0; }

    const PenState& pen(int index) const { return m_pens[index]; }
    int down_count() const { return m_down_count; }

private:
    void OnPenDown(int pen, std::int32_t sx, std::int32_t sy);
    void OnPenUp(int pen);
    void SendPenMessage(int pen, std::int32_t x, std::int32_t y, int status);

    PenMessageSink m_sink;
    std::array<PenState, PEN_COUNT> m_pens{};
    std::array<int, PEN_COUNT> m_last_status_sent{PEN_STATUS_TOUCHING, PEN_STATUS_TOUCHING};
    int m_down_count = 0;
};

}  // namespace hueprobe
