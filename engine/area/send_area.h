#pragma once
// The device's send area: the part of the camera image it watches, as horizontal runs (one or more per
// device row). Computed on byte layers over the device grid (0..W x 0..H): a boundary is drawn (the user
// area mapped into device space, or the light segments of the interference test), thickened, traced and
// filled, and each row's run is listed.
//
// Runs on the UI thread during device preparation. The layers are allocated when the device size is set
// and reused by every pipeline; the lists keep their capacity.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/calib/calib_mapper.h"
#include "engine/calib/calib_types.h"

namespace engine {

struct AreaRun {
    int x1 = 0;
    int x2 = 0;
    int y = 0;
    friend bool operator==(const AreaRun&, const AreaRun&) = default;
};

// One entry of the interference-light test: a segment start or end on a device row.
struct LightPoint {
    std::uint8_t flag = 0;
    int x = 0;
    int y = 0;
};
inline constexpr std::uint8_t LIGHT_SEGMENT_START = 0xBF;
inline constexpr std::uint8_t LIGHT_SEGMENT_END = 0xFB;

// The device keeps at most this many runs (its RAM); a longer list is "area too large".
inline constexpr std::size_t MAX_DEVICE_AREA_RUNS = 757;
// Runs travel as 10-bit values, so no device coordinate may exceed this.
inline constexpr int MAX_AREA_COORDINATE = 1023;

// What the send area takes from the device profile.
struct AreaParams {
    int device_width = 800;
    int device_height = 600;
    float lens_centre_x = 413;
    float lens_centre_y = 59;
    LensCoefficients lens = IDENTITY_LENS;  // coefficient set 2
    int light_dilation = 8;
    int area_dilation = 8;
};

class CSendArea {
public:
    explicit CSendArea(const AreaParams& params = AreaParams{});
    virtual ~CSendArea() = default;

    // Takes new profile values; the layers are reallocated (and cleared) only when the size changes. A
    // size beyond the 10-bit records (or below 1) is logged and leaves the send area unusable: every
    // pipeline then gives an empty run list.
    void set_params(const AreaParams& params);
    bool usable() const { return m_usable; }

    // The outline of the screen rectangle (l, t, r, b), mapped into device space, into the boundary list.
    void Rasterize(const CCalibMapper& mapper, int l, int t, int r, int b);
    void RunLightPipeline();
    void RunAreaPipelineA();
    void RunAreaPipelineB();
    void RunAreaPipelineC();
    void ClearLayers();

    // The interference-light test appends its points here (in the order the device reports them).
    void add_light_point(const LightPoint& p) { m_segments.push_back(p); }
    void clear_light_points() { m_segments.clear(); }

    const std::vector<AreaRun>& runs() const { return m_runs; }
    void clear_runs() { m_runs.clear(); }
    bool fits_device() const { return m_runs.size() <= MAX_DEVICE_AREA_RUNS; }

    // Internals, exposed for tests that build a boundary or look at a layer directly.
    std::vector<PixelPoint>& boundary() { return m_boundary; }
    const std::vector<PixelPoint>& trace_starts() const { return m_trace_list; }
    void Dilate(int radius);
    void BuildRunList();
    void BuildRunListSplit();
    void FillTraced();
    void TraceContours();
    void FillLightSegments();
    void DropEmptyRows();
    void SaveLayer();
    void SubtractSaved();
    bool area_cell(int x, int y) const { return in_grid(x, y) && m_a[index(x, y)] != 0; }
    bool saved_cell(int x, int y) const { return in_grid(x, y) && m_c[index(x, y)] != 0; }
    void set_area_cell(int x, int y) {
        if (in_grid(x, y)) m_a[index(x, y)] = 1;
    }
    int width() const { return m_w; }
    int height() const { return m_h; }

private:
    bool in_grid(int x, int y) const { return x >= 0 && x <= m_w && y >= 0 && y <= m_h; }
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * m_stride + x; }
    bool a(int x, int y) const { return m_a[index(x, y)] != 0; }
    bool flagged(int x, int y) const { return m_b[index(x, y)] != 0; }
    bool boundary_cell(int x, int y) const;
    // The first neighbour in walk order that is an unflagged boundary cell (or, when allowed, the trace
    // start point); false when there is none.
    bool next_neighbour(int x, int y, bool start_counts, int& nx, int& ny) const;
    bool run_ends_at(int k, int y) const;
    void FlagContour(int x, int y);
    void TraceContour(int x, int y);
    void append_boundary(PixelPoint p);
    void DrawLine(int a, int b, int c, int d);
    PixelPoint lens_moved(PixelPoint p) const;
    PixelPoint clamped(PixelPoint p) const;
    void scan_runs(bool keep_runs);

    AreaParams m_params;
    bool m_usable = false;
    int m_w = 0, m_h = 0;  // the grid is (m_w + 1) x (m_h + 1) cells
    std::size_t m_stride = 0;
    PixelPoint m_trace_start;
    std::deque<LightPoint> m_segments;
    std::vector<PixelPoint> m_trace_list;
    std::vector<AreaRun> m_runs;
    std::vector<PixelPoint> m_boundary;
    std::vector<PixelPoint> m_path;  // the tracing walk's path, kept to reuse its storage
    std::vector<std::uint8_t> m_a;   // area
    std::vector<std::uint8_t> m_b;   // visits
    std::vector<std::uint8_t> m_c;   // saved area
};

}  // namespace engine
