#pragma once
// Rectangles, the vector angle, anchor layout and the slide path of the floating panels.

#include <cstdint>

struct app_rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const app_rect&, const app_rect&) = default;
};

struct app_point {
    int x = 0;
    int y = 0;
    friend bool operator==(const app_point&, const app_point&) = default;
};

struct app_size {
    int width = 0;
    int height = 0;
};

// left <= x < right and top <= y < bottom.
int app_point_in_rect(const app_rect& rect, int x, int y);
// Unions rect into the accumulator; an empty accumulator takes the rectangle, an empty rect adds nothing.
void app_union_into(const app_rect& rect, app_rect& accumulator);
// Where hints are placed: (horizontal centre, bottom + 2).
app_point app_hint_anchor(const app_rect& rect);
// The angle of (dx, dy) in radians, 0 <= a < 2 pi, single precision.
float app_vector_angle(float dx, float dy);

enum class app_anchor_kind : std::int32_t { offset = 0, from_end = 1, from_centre = 2 };
struct app_anchor {
    app_anchor_kind kind = app_anchor_kind::offset;
    int offset = 0;
};

// Size of the primary screen, used by the anchors when no client area is given. The platform layer
// sets it at start-up; until then it is 0 x 0.
void app_set_screen_size(app_size size);
app_size app_screen_size();

// The anchor against a client width (x) or height (y); a null client means the primary screen.
int app_anchor_x(const app_anchor& anchor, const app_size* client);
int app_anchor_y(const app_anchor& anchor, const app_size* client);
// The rectangle spanned by the points (anchors[0], anchors[1]) and (anchors[2], anchors[3]).
app_rect app_anchor_rect(const app_anchor anchors[4], const app_size* client);

// Below 40 pixels a path has up to 13 steps of 6 pixels, so 14 points; from 40 on, 7.
constexpr int APP_SLIDE_MAX_POINTS = 14;
// The slide animation from (x0, y0) to (x1, y1): fills points (when not null) and returns how many
// there are (at most APP_SLIDE_MAX_POINTS); point 0 is the start, the last one the end.
int app_slide_path(app_point* points, int x0, int y0, int x1, int y1);
