#pragma once
// Exponential smoothing of one contact's screen positions, with a dead zone against jitter and a jump
// guard against outliers.

namespace engine {

inline constexpr float SMOOTH_DEAD_ZONE_PX = 2.0f;
inline constexpr float SMOOTH_MAX_STEP_PX = 50.0f;

struct SmoothState {
    bool valid = false;
    float x = 0;
    float y = 0;
    int discarded = 0;  // jumps discarded in a row
};

// s = prev + weight (p - prev); a step below the dead zone keeps prev; a step above the guard keeps prev
// once, but a second such step in a row is taken as it stands (a fast stroke, not an outlier), so the
// pointer never freezes. An up (type 4) ends the contact's smoothing.
void Smooth(SmoothState& s, float& x, float& y, float weight, int type);

}  // namespace engine
