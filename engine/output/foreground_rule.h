#pragma once
// Chooses mouse or touch output by the window in front, from the class list: a listed window of mode 1
// gets mouse input (and press-and-hold on), mode 2 touch input (press-and-hold off); any other window
// touch input with press-and-hold restored.
//
// Runs on the engine's parsing thread for every pen event. The window system is asked at most once per
// FOREGROUND_POLL_MS, so a burst of events costs no round trips.

#include "engine/class_list.h"
#include "engine/output/touch_hold.h"
#include "platform/clock.h"
#include "platform/xinput/foreground_window.h"

namespace engine {

inline constexpr platform::TickMs FOREGROUND_POLL_MS = 100;
inline constexpr int TOUCH_HOLD_TIMEOUT_MS = 3000;

class CForegroundRule {
public:
    // Any pointer may be null: no source or no list means touch output always.
    CForegroundRule(platform::ForegroundSource* source, const CClassList* list, CTouchModeHold* hold,
                    platform::Clock& clock)
        : m_source(source), m_list(list), m_hold(hold), m_clock(clock) {}

    // The check of one pen event; true when the output is in mouse mode afterwards.
    bool WatchForegroundWindow();
    bool mouse_mode() const { return m_mouse_mode; }

private:
    platform::ForegroundSource* m_source;
    const CClassList* m_list;
    CTouchModeHold* m_hold;
    platform::Clock& m_clock;
    bool m_asked = false;
    platform::TickMs m_last_ask = 0;
    std::uint32_t m_last_window = 0;
    bool m_mouse_mode = false;
};

}  // namespace engine
