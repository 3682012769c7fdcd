#pragma once
// The state the device link keeps between point reports: the multi-pen tracker (up to four pens matched
// to their nearest previous position), the single-pen parser and its jump filter. One set lives in each
// device link object and survives stops and starts of the reading threads.

#include <array>
#include <cstdint>

#include "engine/point_sink.h"

constexpr float NO_POINT = 65535.0f;        // the single-pen parser's "no current point"
constexpr std::uint32_t SNAP_GAP_MS = 100;  // a sample gap longer than this may snap a double tap
constexpr int SNAP_HALF_SIDE = 4;           // the snap square: [x - 4, x + 4) x [y - 4, y + 4)
constexpr std::uint32_t SINGLE_SNAP_RELEASE_MS = 300;
constexpr std::uint32_t JUMP_WINDOW_MS = 50;

struct PenRecord {
    std::uint32_t last_post_tick = 0;
    std::uint32_t release_tick = 0;
    std::int32_t event_at_release = 0;
    std::uint32_t prev_sample_tick = 0;
    std::uint32_t snap_anchor_tick = 0;
    float last_x = 0;
    float last_y = 0;
    float first_x = 0;
    float first_y = 0;
    std::int32_t held = 0;  // started, but no event posted yet
    std::int32_t active = 0;
};

// The pen ids in use, in the order they were taken.
class ActivePenList {
public:
    int size() const { return m_count; }
    int operator[](int i) const { return m_ids[static_cast<std::size_t>(i)]; }
    bool contains(int id) const;
    void append(int id);
    void remove(int id);

private:
    std::array<int, MG_MPP_POINTS_CNT> m_ids{};
    int m_count = 0;
};

struct MultiPenState {
    std::array<PenRecord, MG_MPP_POINTS_CNT> pens{};
    ActivePenList active;
    std::array<float, MG_MPP_POINTS_CNT> x{};  // pending points by report pen id; 0 = none
    std::array<float, MG_MPP_POINTS_CNT> y{};
    int last_id = 0;
    int last_count = 0;
    std::int32_t current_event = 0;
    int last_chosen = 0;
    std::uint32_t last_report_tick = 0;  // when a report was last taken from the buffer
};

struct SinglePenState {
    float x = NO_POINT;
    float y = NO_POINT;
    std::int32_t event = 0;
    std::uint32_t sample_tick = 0;
    std::uint32_t prev_sample_tick = 0;
    std::uint32_t snap_anchor_tick = 0;
    std::uint32_t release_tick = 0;
    std::int32_t event_at_release = 0;
    float last_x = 0;
    float last_y = 0;
    bool after_release = true;
};

struct JumpFilterState {
    float x = 0;
    float y = 0;
    std::int32_t event = 0;
    std::uint32_t tick = 0;
    bool dropped_last = false;
};
