#include "engine/area/send_area.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/calib/float_to_int.h"
#include "engine/calib/lens.h"
#include "platform/debug_log.h"

namespace engine {
namespace {

// Walk order from a cell: right, down-right, down, down-left, left, up-left, up, up-right.
constexpr int STEP_X[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int STEP_Y[8] = {0, 1, 1, 1, 0, -1, -1, -1};

template <typename... Args>
void log_line(const char* format, Args... args) {
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    platform::debug_output(line);
}

}  // namespace

CSendArea::CSendArea(const AreaParams& params) {
    set_params(params);
}

void CSendArea::set_params(const AreaParams& params) {
    const bool resize = !m_usable || params.device_width != m_w || params.device_height != m_h;
    m_params = params;
    m_params.light_dilation = std::max(0, params.light_dilation);
    m_params.area_dilation = std::max(0, params.area_dilation);
    if (!resize) return;
    m_segments.clear();
    m_trace_list.clear();
    m_runs.clear();
    m_boundary.clear();
    const int w = params.device_width, h = params.device_height;
    if (w < 1 || h < 1 || w > MAX_AREA_COORDINATE || h > MAX_AREA_COORDINATE) {
        log_line("Send area: device size %d x %d is not supported", w, h);
        m_usable = false;
        m_w = m_h = 0;
        m_stride = 0;
        m_a.assign(1, 0);
        m_b.assign(1, 0);
        m_c.assign(1, 0);
        return;
    }
    m_usable = true;
    m_w = w;
    m_h = h;
    m_stride = static_cast<std::size_t>(w) + 1;
    const std::size_t cells = m_stride * (static_cast<std::size_t>(h) + 1);
    m_a.assign(cells, 0);
    m_b.assign(cells, 0);
    m_c.assign(cells, 0);
    m_boundary.reserve(4 * (m_stride + h + 1));
    m_runs.reserve(2 * (static_cast<std::size_t>(h) + 1));
}

void CSendArea::ClearLayers() {
    std::fill(m_a.begin(), m_a.end(), 0);
    std::fill(m_b.begin(), m_b.end(), 0);
}

PixelPoint CSendArea::clamped(PixelPoint p) const {
    return {std::clamp(p.x, 0, m_w), std::clamp(p.y, 0, m_h)};
}

PixelPoint CSendArea::lens_moved(PixelPoint p) const {
    const double cx = m_params.lens_centre_x, cy = m_params.lens_centre_y;
    const int dx = trunc_to_int(p.x - cx, 0), dy = trunc_to_int(p.y - cy, 0);
    const double g = radial_factor(m_params.lens, std::sqrt(double(dx) * dx + double(dy) * dy));
    return {trunc_to_int(cx + trunc_to_int(g * dx, 0), 0), trunc_to_int(cy + trunc_to_int(g * dy, 0), 0)};
}

void CSendArea::append_boundary(PixelPoint p) {
    if (!m_boundary.empty()) {
        const PixelPoint last = m_boundary.back();
        if (last == p) return;
        DrawLine(last.x, last.y, p.x, p.y);
    }
    if (m_boundary.empty() || !(m_boundary.back() == p)) m_boundary.push_back(p);
}

void CSendArea::DrawLine(int a, int b, int c, int d) {
    const int n = std::max(std::abs(c - a), std::abs(d - b));
    for (int i = 1; i <= n; ++i) {
        const double t = double(i - 1) / n;
        const PixelPoint p =
            clamped({trunc_to_int(a + t * (c - a) + 0.5, 0), trunc_to_int(b + t * (d - b) + 0.5, 0)});
        if (m_boundary.empty() || !(m_boundary.back() == p)) m_boundary.push_back(p);
    }
}

void CSendArea::Rasterize(const CCalibMapper& mapper, int l, int t, int r, int b) {
    if (!m_usable) return;
    // No cell reaches this far, so held here an edge maps the same points, and its walk stays bounded.
    constexpr int REACH = QuadRegion::MAX_COORDINATE + 1;
    l = std::clamp(l, -REACH, REACH);
    t = std::clamp(t, -REACH, REACH);
    r = std::clamp(r, -REACH, REACH);
    b = std::clamp(b, -REACH, REACH);
    // One edge: every screen pixel from (x0, y0) to (x1, y1) along one axis.
    auto edge = [&](int x0, int y0, int x1, int y1) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        const int sx = (x1 > x0) - (x1 < x0), sy = (y1 > y0) - (y1 < y0);
        for (int i = 0; i <= n; ++i) {
            const PixelPoint d = mapper.ScreenToDevice(x0 + i * sx, y0 + i * sy);
            // A screen point outside the calibration has no device point; clamping its "no mapping" value
            // would invent a boundary at the grid's far corner.
            if (d.x == NO_MAPPING && d.y == NO_MAPPING) continue;
            const bool outside = !in_grid(d.x, d.y);
            if (outside && i != 0 && i != n) continue;
            append_boundary(clamped(lens_moved(clamped(d))));
        }
    };
    edge(l, t, r, t);
    edge(r, t, r, b);
    edge(r, b, l, b);
    edge(l, b, l, t);
}

void CSendArea::Dilate(int radius) {
    if (!m_usable) return;
    // A radius beyond the largest grid covers the same cells and keeps the square's corners in range.
    radius = std::clamp(radius, 0, MAX_AREA_COORDINATE + 1);
    for (const PixelPoint& p : m_boundary) {
        const int x0 = std::max(0, p.x - radius), x1 = std::min(m_w, p.x + radius);
        const int y0 = std::max(0, p.y - radius), y1 = std::min(m_h, p.y + radius);
        for (int y = y0; y <= y1; ++y) std::fill(&m_a[index(x0, y)], &m_a[index(x0, y)] + (x1 - x0 + 1), 1);
    }
    m_boundary.clear();
}

void CSendArea::FillLightSegments() {
    while (!m_segments.empty()) {
        const LightPoint first = m_segments.front();
        m_segments.pop_front();
        if (first.flag != LIGHT_SEGMENT_START || m_segments.empty()) {
            log_line("miss a point. X = %d, Y = %d,flag = %x", first.x, first.y, first.flag);
            continue;
        }
        const LightPoint second = m_segments.front();
        m_segments.pop_front();
        if (second.flag != LIGHT_SEGMENT_END || second.y != first.y) {
            log_line("miss a point,the Start X = %d, Y = %d,flag = %x", first.x, first.y, first.flag);
            log_line("-------------the  End  X = %d, Y = %d,flag = %x", second.x, second.y, second.flag);
            m_segments.push_front(second);
            continue;
        }
        // The device limits x but not y (12 bits): a row outside the grid is dropped, not written.
        if (!m_usable || first.y < 0 || first.y > m_h) {
            log_line("light segment outside the grid. Y = %d", first.y);
            continue;
        }
        const int x1 = std::clamp(std::min(first.x, second.x), 0, m_w);
        const int x2 = std::clamp(std::max(first.x, second.x), 0, m_w);
        std::fill(&m_a[index(x1, first.y)], &m_a[index(x1, first.y)] + (x2 - x1 + 1), 1);
    }
}

bool CSendArea::boundary_cell(int x, int y) const {
    if (!a(x, y)) return false;
    if (x == 0 || y == 0 || x == m_w || y == m_h) return true;
    return !a(x - 1, y) || !a(x + 1, y) || !a(x, y - 1) || !a(x, y + 1);
}

bool CSendArea::next_neighbour(int x, int y, bool start_counts, int& nx, int& ny) const {
    for (int i = 0; i < 8; ++i) {
        const int cx = x + STEP_X[i], cy = y + STEP_Y[i];
        if (!in_grid(cx, cy)) continue;
        const bool is_start = start_counts && cx == m_trace_start.x && cy == m_trace_start.y;
        if (is_start || (boundary_cell(cx, cy) && !flagged(cx, cy))) {
            nx = cx;
            ny = cy;
            return true;
        }
    }
    return false;
}

void CSendArea::FlagContour(int x, int y) {
    for (;;) {
        m_b[index(x, y)] = 1;
        int nx, ny;
        if (!next_neighbour(x, y, false, nx, ny)) return;
        x = nx;
        y = ny;
    }
}

void CSendArea::TraceContour(int x, int y) {
    m_trace_start = {x, y};
    m_path.clear();
    // The walk ends on its own (every forward step flags a new cell, every backward one shortens the path);
    // the cap only keeps a fault from hanging the preparation.
    const std::size_t cap = 4 * m_a.size();
    for (std::size_t steps = 0;; ++steps) {
        if (steps > cap) {
            log_line("Send area: contour trace from X = %d, Y = %d did not end", m_trace_start.x,
                     m_trace_start.y);
            return;
        }
        m_b[index(x, y)] = 1;
        int nx, ny;
        if (next_neighbour(x, y, true, nx, ny)) {
            m_path.push_back({nx, ny});
            x = nx;
            y = ny;
            if (x == m_trace_start.x && y == m_trace_start.y && m_path.size() > 1) return;
        } else {
            if (m_path.empty()) return;
            x = m_path.back().x;
            y = m_path.back().y;
            m_path.pop_back();
        }
    }
}

bool CSendArea::run_ends_at(int k, int y) const {
    if (!flagged(k, y)) return false;
    return k == m_w || (!a(k + 1, y) && !flagged(k + 1, y));
}

void CSendArea::TraceContours() {
    if (!m_usable) return;
    m_trace_list.clear();
    for (int y = 0; y <= m_h; ++y)
        for (int x = 0; x <= m_w; ++x) {
            if (!a(x, y) || (x > 0 && a(x - 1, y))) continue;
            if (!flagged(x, y)) {
                m_trace_list.push_back({x, y});
                TraceContour(x, y);
            }
            int k = x + 1;
            while (k <= m_w && !run_ends_at(k, y)) ++k;
            x = k;  // the loop's step moves past the run's end
        }
    m_boundary.clear();
    for (int y = 0; y <= m_h; ++y)
        for (int x = 0; x <= m_w; ++x)
            if (flagged(x, y)) m_boundary.push_back({x, y});
}

void CSendArea::scan_runs(bool keep_runs) {
    if (keep_runs) m_runs.clear();
    if (!m_usable) return;
    for (int y = 0; y <= m_h; ++y)
        for (int x = 0; x <= m_w; ++x) {
            if (!a(x, y) || (x > 0 && a(x - 1, y))) continue;
            const int start = x;
            if (!flagged(start, y)) FlagContour(start, y);
            int k = start + 1;
            for (; k <= m_w; ++k) {
                if (run_ends_at(k, y)) {
                    if (keep_runs) m_runs.push_back({start, k, y});
                    break;
                }
                m_a[index(k, y)] = 1;
            }
            x = k;
        }
}

void CSendArea::BuildRunList() {
    scan_runs(true);
}

void CSendArea::FillTraced() {
    scan_runs(false);
}

void CSendArea::BuildRunListSplit() {
    m_runs.clear();
    if (!m_usable) return;
    for (int y = 0; y <= m_h; ++y)
        for (int x = 0; x <= m_w; ++x) {
            if (!a(x, y) || (x > 0 && a(x - 1, y))) continue;
            if (!flagged(x, y)) {
                m_trace_list.push_back({x, y});
                TraceContour(x, y);
            }
            int run_start = x;
            int k = x;
            for (; k <= m_w; ++k) {
                if (run_ends_at(k, y)) {
                    m_runs.push_back({run_start, k, y});
                    break;
                }
                const bool right_in_area = k < m_w && a(k + 1, y);
                if (a(k, y) && !right_in_area && !flagged(k, y)) {
                    m_runs.push_back({run_start, k, y});  // the run ends at the left edge of a hole
                } else if (!a(k, y) && right_in_area && !flagged(k + 1, y)) {
                    run_start = k + 1;  // and the next one starts after it
                }
            }
            x = k;
        }
}

void CSendArea::DropEmptyRows() {
    if (m_runs.empty()) {
        platform::debug_output("Send Area is Null!!!!");
        return;
    }
    std::size_t head = 0;
    while (head < m_runs.size() && m_runs[head].y == 0) ++head;
    m_runs.erase(m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(head));
}

void CSendArea::SaveLayer() {
    for (std::size_t i = 0; i < m_a.size(); ++i) m_c[i] = m_a[i] ? 1 : 0;
}

void CSendArea::SubtractSaved() {
    std::fill(m_b.begin(), m_b.end(), 0);
    for (std::size_t i = 0; i < m_a.size(); ++i)
        if (m_c[i]) m_a[i] = 0;
}

void CSendArea::RunLightPipeline() {
    FillLightSegments();
    TraceContours();
    ClearLayers();
    Dilate(m_params.light_dilation);
    BuildRunList();
    DropEmptyRows();
}

void CSendArea::RunAreaPipelineA() {
    ClearLayers();
    Dilate(m_params.area_dilation);
    FillTraced();
    SubtractSaved();
    BuildRunListSplit();
    DropEmptyRows();
    ClearLayers();
}

void CSendArea::RunAreaPipelineB() {
    ClearLayers();
    Dilate(m_params.area_dilation);
    BuildRunList();
    DropEmptyRows();
    ClearLayers();
}

void CSendArea::RunAreaPipelineC() {
    SaveLayer();
    RunAreaPipelineB();
}

}  // namespace engine
