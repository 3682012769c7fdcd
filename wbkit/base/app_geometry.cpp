#include "wbkit/base/app_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

app_size g_screen_size;

int round_half_away(float v) {
    return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f);
}

int anchor_value(const app_anchor& anchor, int extent) {
    switch (anchor.kind) {
        case app_anchor_kind::from_end:
            return anchor.offset + extent;
        case app_anchor_kind::from_centre:
            return anchor.offset + extent / 2;
        case app_anchor_kind::offset:
            break;
    }
    return anchor.offset;
}

}  // namespace

int app_point_in_rect(const app_rect& rect, int x, int y) {
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

void app_union_into(const app_rect& rect, app_rect& accumulator) {
    if (rect.empty()) return;
    if (accumulator.empty()) {
        accumulator = rect;
        return;
    }
    accumulator.left = std::min(accumulator.left, rect.left);
    accumulator.top = std::min(accumulator.top, rect.top);
    accumulator.right = std::max(accumulator.right, rect.right);
    accumulator.bottom = std::max(accumulator.bottom, rect.bottom);
}

app_point app_hint_anchor(const app_rect& rect) {
    return {(rect.left + rect.right) / 2, rect.bottom + 2};
}

float app_vector_angle(float dx, float dy) {
    if (dx == 0.0f) {
        if (dy == 0.0f) return 0.0f;
        return dy > 0.0f ? 1.5707963f : 4.712389f;
    }
    if (dx > 0.0f) {
        if (dy == 0.0f) return 0.0f;
        const float a = std::atan(dy / dx);
        return dy < 0.0f ? a + 6.283185f : a;
    }
    if (dy == 0.0f) return 3.1415925f;
    if (dy > 0.0f) return std::atan(-dx / dy) + 1.5707963f;
    return std::atan(dy / dx) + 3.1415925f;
}

void app_set_screen_size(app_size size) {
    g_screen_size = size;
}
app_size app_screen_size() {
    return g_screen_size;
}

int app_anchor_x(const app_anchor& anchor, const app_size* client) {
    return anchor_value(anchor, client ? client->width : g_screen_size.width);
}

int app_anchor_y(const app_anchor& anchor, const app_size* client) {
    return anchor_value(anchor, client ? client->height : g_screen_size.height);
}

app_rect app_anchor_rect(const app_anchor anchors[4], const app_size* client) {
    const int x0 = app_anchor_x(anchors[0], client);
    const int y0 = app_anchor_y(anchors[1], client);
    const int x1 = app_anchor_x(anchors[2], client);
    const int y1 = app_anchor_y(anchors[3], client);
    return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

int app_slide_path(app_point* points, int x0, int y0, int x1, int y1) {
    const float dx = static_cast<float>(x1 - x0);
    const float dy = static_cast<float>(y1 - y0);
    float d = std::sqrt(dx * dx + dy * dy);
    if (d < 1.0f) d = 1.0f;
    int n;
    float v;
    if (d >= 40.0f) {
        n = 6;
        v = d / 3.0f;
    } else {
        // Below 3 pixels the step count would be 0 and the deceleration a division by it: one step.
        n = std::max(1, static_cast<int>(d / 3.0f));
        v = 6.0f;
    }
    if (points) {
        const float angle = app_vector_angle(dx, -dy);
        const float c = std::cos(angle);
        const float s = std::sin(angle);
        const float slow = v / static_cast<float>(n) / 2.0f;
        for (int i = 0; i < n; ++i) {
            const float fi = static_cast<float>(i);
            const float dist = v * fi - slow * fi * fi;
            points[i] = {round_half_away(static_cast<float>(x0) + c * dist),
                         round_half_away(static_cast<float>(y0) - s * dist)};
        }
        points[n] = {x1, y1};
    }
    return n + 1;
}
