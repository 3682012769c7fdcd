#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/calib/float_to_int.h"
#include "engine/calib/lens.h"
#include "engine/debug_log.h"
#include "engine/device_link.h"
#include "platform/debug_log.h"

namespace {

// "More than `limit` after `earlier`", across a wrap of the tick counter.
bool later_than(std::uint32_t now, std::uint32_t earlier, std::uint32_t limit) {
    return now - earlier > limit;
}

bool in_snap_square(float x, float y, float around_x, float around_y) {
    const int px = engine::trunc_to_int(x);
    const int py = engine::trunc_to_int(y);
    const long long ax = engine::trunc_to_int(around_x);
    const long long ay = engine::trunc_to_int(around_y);
    return px >= ax - SNAP_HALF_SIDE && px < ax + SNAP_HALF_SIDE && py >= ay - SNAP_HALF_SIDE &&
           py < ay + SNAP_HALF_SIDE;
}

bool outside_device(std::uint32_t x8, std::uint32_t y8, const LinkParams& p) {
    return static_cast<std::int64_t>(y8) > static_cast<std::int64_t>(p.height) * POINT_SUBUNITS ||
           static_cast<std::int64_t>(x8) > static_cast<std::int64_t>(p.width) * POINT_SUBUNITS;
}

// Squared distance truncated to an integer; saturated, as a plain conversion of a huge float is undefined.
std::int64_t squared_distance(float x, float y, float to_x, float to_y) {
    const double dx = static_cast<double>(x) - to_x;
    const double dy = static_cast<double>(y) - to_y;
    const double d = dx * dx + dy * dy;
    if (!(d < 9.0e18)) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(d);
}

// D * D for the match; a distance from the profile too large to square matches at any distance.
std::int64_t squared_limit(std::int64_t d) {
    constexpr std::int64_t LARGEST_SQUARABLE = 3'037'000'499;  // floor(sqrt(INT64_MAX))
    if (d < 0) return -1;
    if (d > LARGEST_SQUARABLE) return std::numeric_limits<std::int64_t>::max();
    return d * d;
}

}  // namespace

void CDeviceLink::CorrectLens(float x, float y, float& out_x, float& out_y) const {
    engine::RadialCorrect(m_params.lens, m_params.lens_centre_x, m_params.lens_centre_y, x, y, out_x, out_y);
}

void CDeviceLink::PostMultiPoint(float x, float y, int event, int id) {
    if (id < 0 || id >= MG_MPP_POINTS_CNT) return;
    ContactEntry& e = m_contacts[static_cast<std::size_t>(id)];
    e = ContactEntry{x, y, event, tick()};
    OnMultiPoint(e.x, e.y, e.event, id);
}

void CDeviceLink::PostSinglePoint(float x, float y, int event) {
    m_single = ContactEntry{x, y, event, tick()};
    FilterJump(m_single);
    OnSinglePoint(m_single.x, m_single.y, m_single.event);
}

// A point that jumps more than the match distance within 50 ms of the last accepted one is taken for a
// glitch and replaced by that point. Only one sample in a row is replaced, and the first point after an
// up is never filtered, so a fast stroke or a quick second tap is not held at an old position.
void CDeviceLink::FilterJump(ContactEntry& e) {
    const bool after_up = m_jump.event == PEN_EVENT_UP;
    const long long jump =
        std::llabs(engine::trunc_to_int(e.x - m_jump.x)) + std::llabs(engine::trunc_to_int(e.y - m_jump.y));
    if (!after_up && !m_jump.dropped_last && e.tick - m_jump.tick <= JUMP_WINDOW_MS &&
        jump > m_params.match_distance) {
        e.x = m_jump.x;
        e.y = m_jump.y;
        m_jump.tick = e.tick;
        m_jump.dropped_last = true;
        DebugLog("Exception point is dropped");
        return;
    }
    m_jump.x = e.x;
    m_jump.y = e.y;
    m_jump.event = e.event;
    m_jump.tick = e.tick;
    m_jump.dropped_last = false;
}

int CDeviceLink::ParseMultiPen(const std::uint8_t* data, std::size_t size, std::size_t& consumed) {
    MultiPenState& s = m_multi;
    std::size_t pos = 0;
    bool decoded = false;
    while (size - pos >= FRAMELENGTH) {
        const std::uint8_t* r = data + pos;
        pos += FRAMELENGTH;
        decoded = true;
        const int count = r[7] >> 4;
        const int id = r[7] & 0x0F;
        s.last_id = id;
        s.last_count = count;
        const std::uint32_t x8 = static_cast<std::uint32_t>(r[8] << 8 | r[9]);
        const std::uint32_t y8 = static_cast<std::uint32_t>(r[10] << 8 | r[11]);
        if (outside_device(x8, y8, m_params) || count > MG_MPP_POINTS_CNT || id >= count) continue;
        const auto slot = static_cast<std::size_t>(id);
        s.x[slot] = static_cast<float>(x8) / POINT_SUBUNITS;
        s.y[slot] = static_cast<float>(y8) / POINT_SUBUNITS;
        if (m_params.debug_print) {
            char line[128];
            std::snprintf(line, sizeof line, "Device Data: X=%.0f,Y=%.0f,Device=%d,uiCount=%d\n",
                          static_cast<double>(s.x[slot]), static_cast<double>(s.y[slot]), id, count);
            platform::debug_output(line);
        }
        if (m_lensFlag.load()) CorrectLens(s.x[slot], s.y[slot], s.x[slot], s.y[slot]);
        if (!(id == count - 1 || s.active.size() == count)) continue;

        // Candidates: report ids with a pending point.
        std::array<int, MG_MPP_POINTS_CNT> cand{};
        int ncand = 0;
        if (s.active.size() == count) {
            cand[0] = id;
            ncand = 1;
        } else {
            for (int i = 0; i < count; ++i)
                if (s.x[static_cast<std::size_t>(i)] != 0 && s.y[static_cast<std::size_t>(i)] != 0)
                    cand[static_cast<std::size_t>(ncand++)] = i;
        }
        std::array<int, MG_MPP_POINTS_CNT> pens{};
        int npens = s.active.size();
        for (int i = 0; i < npens; ++i) pens[static_cast<std::size_t>(i)] = s.active[i];

        // Greedy nearest matching; the first pair found wins a tie.
        const std::int64_t limit = squared_limit(m_params.match_distance);
        while (ncand > 0 && npens > 0) {
            int best_c = 0;
            int best_p = 0;
            std::int64_t best = std::numeric_limits<std::int64_t>::max();
            for (int ci = 0; ci < ncand; ++ci) {
                const auto c = static_cast<std::size_t>(cand[static_cast<std::size_t>(ci)]);
                for (int pi = 0; pi < npens; ++pi) {
                    const PenRecord& pen =
                        s.pens[static_cast<std::size_t>(pens[static_cast<std::size_t>(pi)])];
                    const std::int64_t d = squared_distance(s.x[c], s.y[c], pen.last_x, pen.last_y);
                    if (d < best) {
                        best = d;
                        best_c = ci;
                        best_p = pi;
                    }
                }
            }
            if (best > limit) break;
            const int c = cand[static_cast<std::size_t>(best_c)];
            const int p = pens[static_cast<std::size_t>(best_p)];
            for (int i = best_c; i + 1 < ncand; ++i)
                cand[static_cast<std::size_t>(i)] = cand[static_cast<std::size_t>(i + 1)];
            --ncand;
            for (int i = best_p; i + 1 < npens; ++i)
                pens[static_cast<std::size_t>(i)] = pens[static_cast<std::size_t>(i + 1)];
            --npens;
            DispatchPenPoint(p, c);
        }
        // What is left starts new pens on the free ids.
        for (int ci = 0; ci < ncand; ++ci) {
            const int c = cand[static_cast<std::size_t>(ci)];
            int free_id = -1;
            for (int i = 0; i < MG_MPP_POINTS_CNT && free_id < 0; ++i)
                if (!s.active.contains(i)) free_id = i;
            if (free_id < 0) {
                DebugLog("Error!!! Can't Add New Pen !!!There is no idle ID");
                // Its pending point would otherwise come back as a ghost in a later group.
                s.x[static_cast<std::size_t>(c)] = 0;
                s.y[static_cast<std::size_t>(c)] = 0;
                continue;
            }
            s.active.append(free_id);
            s.last_chosen = free_id;
            DispatchPenPoint(free_id, c);
        }
    }
    consumed = pos;
    const std::uint32_t now = tick();
    if (decoded) s.last_report_tick = now;
    // Pens are released when a group closed; and also once reports have stopped for longer than the
    // release time-out, or a pen whose last report was skipped or came mid-group would stay down.
    if (s.last_id == s.last_count - 1 ||
        (!decoded && later_than(now, s.last_report_tick, m_params.release_timeout_ms)))
        release_stale_pens(now);
    return static_cast<int>(size);
}

void CDeviceLink::release_stale_pens(std::uint32_t now) {
    MultiPenState& s = m_multi;
    for (int i = 0; i < s.active.size();) {
        const int id = s.active[i];
        PenRecord& pen = s.pens[static_cast<std::size_t>(id)];
        if (!later_than(now, pen.last_post_tick, m_params.release_timeout_ms)) {
            ++i;
            continue;
        }
        if (!pen.held) PostMultiPoint(pen.last_x, pen.last_y, PEN_EVENT_UP, id);
        pen.release_tick = now;
        pen.event_at_release = s.current_event;
        pen.held = 0;
        pen.active = 0;
        pen.last_x = 0;
        pen.last_y = 0;
        s.active.remove(id);
    }
}

void CDeviceLink::DispatchPenPoint(int pen_id, int candidate) {
    MultiPenState& s = m_multi;
    PenRecord& pen = s.pens[static_cast<std::size_t>(pen_id)];
    const auto c = static_cast<std::size_t>(candidate);
    s.current_event = PEN_EVENT_PRESENT;
    const std::uint32_t now = tick();
    const float x = s.x[c];
    const float y = s.y[c];
    if (!pen.active && later_than(now, pen.prev_sample_tick, m_params.release_timeout_ms)) {
        // A new pen: remembered, but nothing is posted until its second report.
        pen.held = 1;
        pen.active = 1;
        pen.first_x = pen.last_x = x;
        pen.first_y = pen.last_y = y;
        pen.last_post_tick = pen.prev_sample_tick = now;
        s.x[c] = 0;
        s.y[c] = 0;
        return;
    }
    pen.held = 0;
    PostMultiPoint(x, y, PEN_EVENT_PRESENT, pen_id);
    const float prev_x = pen.last_x;
    const float prev_y = pen.last_y;
    pen.last_x = x;
    pen.last_y = y;
    pen.last_post_tick = tick();
    if (later_than(pen.last_post_tick, pen.prev_sample_tick, SNAP_GAP_MS)) {
        // A second tap close to where the pen was: an up and a press, so that it counts as a double tap.
        if (pen.last_post_tick - pen.snap_anchor_tick < m_params.double_tap_ms &&
            in_snap_square(x, y, prev_x, prev_y)) {
            PostMultiPoint(x, y, PEN_EVENT_UP, pen_id);
            PostMultiPoint(x, y, pen.event_at_release, pen_id);
            pen.last_post_tick = tick();
        }
        pen.snap_anchor_tick = pen.last_post_tick;
    }
    pen.prev_sample_tick = pen.last_post_tick;
    s.x[c] = 0;
    s.y[c] = 0;
}

int CDeviceLink::ParseSinglePen(const std::uint8_t* data, std::size_t size, std::size_t& consumed) {
    SinglePenState& s = m_singlePen;
    std::size_t pos = 0;
    while (size - pos >= FRAMELENGTH) {
        if (data[pos] != DEVICE_FRAME_HEAD) {
            ++pos;  // resynchronise on the next frame head
            continue;
        }
        const std::uint8_t* r = data + pos;
        pos += FRAMELENGTH;
        const std::uint8_t b7 = r[7];
        const std::uint32_t x8 = static_cast<std::uint32_t>(r[8] << 8 | r[9]);
        const std::uint32_t y8 = static_cast<std::uint32_t>(r[10] << 8 | r[11]);
        if (((b7 & 0x0F) != 0 && b7 != SINGLE_PEN_REPORT) || (x8 == 0 && y8 == 0) ||
            outside_device(x8, y8, m_params))
            continue;
        float x = static_cast<float>(x8) / POINT_SUBUNITS;
        float y = static_cast<float>(y8) / POINT_SUBUNITS;
        if (m_params.debug_print) {
            char line[96];
            std::snprintf(line, sizeof line, "Device Data: X=%4.2f,Y=%4.2f", static_cast<double>(x),
                          static_cast<double>(y));
            platform::debug_output(line);
        }
        if (m_lensFlag.load()) CorrectLens(x, y, x, y);
        s.x = x;
        s.y = y;
        s.event = PEN_EVENT_PRESENT;
        s.sample_tick = tick();
        if (s.after_release) {
            // The first sample of a touch is not trusted.
            s.after_release = false;
            s.x = NO_POINT;
            s.y = NO_POINT;
            continue;
        }
        PostSinglePoint(x, y, PEN_EVENT_PRESENT);
        s.sample_tick = tick();
        const float around_x = s.last_x;
        const float around_y = s.last_y;
        s.last_x = x;
        s.last_y = y;
        if (later_than(s.sample_tick, s.prev_sample_tick, SNAP_GAP_MS)) {
            if (s.sample_tick - s.snap_anchor_tick < m_params.double_tap_ms &&
                in_snap_square(x, y, around_x, around_y) &&
                s.sample_tick - s.release_tick < SINGLE_SNAP_RELEASE_MS) {
                PostSinglePoint(x, y, PEN_EVENT_UP);
                PostSinglePoint(x, y, s.event_at_release);
                s.sample_tick = tick();
            }
            s.snap_anchor_tick = s.sample_tick;
        }
        s.prev_sample_tick = s.sample_tick;
    }
    consumed = pos;
    const std::uint32_t now = tick();
    const bool release_before_sample = static_cast<std::int32_t>(s.sample_tick - s.release_tick) > 0;
    if (later_than(now, s.sample_tick, m_params.release_timeout_ms) && release_before_sample) {
        if (!(engine::trunc_to_int(s.x) == 0xFFFF && engine::trunc_to_int(s.y) == 0xFFFF))
            PostSinglePoint(s.x, s.y, PEN_EVENT_UP);
        s.release_tick = now;
        s.event_at_release = s.event;
        s.after_release = true;
    }
    return static_cast<int>(size);
}

void CDeviceLink::ReleaseAllContacts() {
    MultiPenState& s = m_multi;
    while (s.active.size() > 0) {
        const int id = s.active[0];
        PenRecord& pen = s.pens[static_cast<std::size_t>(id)];
        if (!pen.held) PostMultiPoint(pen.last_x, pen.last_y, PEN_EVENT_UP, id);
        pen.release_tick = tick();
        pen.event_at_release = s.current_event;
        pen.held = 0;
        pen.active = 0;
        pen.last_x = 0;
        pen.last_y = 0;
        s.active.remove(id);
    }
    SinglePenState& p = m_singlePen;
    if (static_cast<std::int32_t>(p.sample_tick - p.release_tick) > 0) {
        if (!(engine::trunc_to_int(p.x) == 0xFFFF && engine::trunc_to_int(p.y) == 0xFFFF))
            PostSinglePoint(p.x, p.y, PEN_EVENT_UP);
        p.release_tick = tick();
        p.event_at_release = p.event;
        p.after_release = true;
    }
}
