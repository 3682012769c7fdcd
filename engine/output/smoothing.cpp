#include "engine/output/smoothing.h"

#include <cmath>

#include "engine/output/touch_messages.h"

namespace engine {

void Smooth(SmoothState& s, float& x, float& y, float weight, int type) {
    if (!s.valid) {
        s.valid = true;
        s.discarded = 0;
    } else {
        const float sx = s.x + weight * (x - s.x);
        const float sy = s.y + weight * (y - s.y);
        const float d = std::hypot(sx - s.x, sy - s.y);
        if (d < SMOOTH_DEAD_ZONE_PX) {
            x = s.x;
            y = s.y;
            s.discarded = 0;
        } else if (d > SMOOTH_MAX_STEP_PX && s.discarded == 0) {
            x = s.x;
            y = s.y;
            s.discarded = 1;
        } else if (d > SMOOTH_MAX_STEP_PX) {
            s.discarded = 0;  // the raw point stands and becomes the reference
        } else {
            x = sx;
            y = sy;
            s.discarded = 0;
        }
    }
    if (type == TOUCH_UP) s.valid = false;
    s.x = x;
    s.y = y;
}

}  // namespace engine
