#pragma once
// A dialog that fades in when it is created and can fade out before it closes: its opacity moves in
// steps of 1 % every 10 ms, up to 90 % and down to 10 %, where the dialog closes as OK. The window itself
// is the caller's; it is told the alpha to show and when to close.

#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/message.h"

namespace devshell {

constexpr std::uint32_t TIMER_FADE_IN = 5;
constexpr std::uint32_t TIMER_FADE_OUT = 6;
constexpr platform::TickMs GLASS_PERIOD_MS = 10;
constexpr int GLASS_STEP = 1;
constexpr int GLASS_FULL = 90;   // percent where the fade-in stops
constexpr int GLASS_FLOOR = 10;  // percent where the fade-out closes the dialog
constexpr int DIALOG_OK = 1;

// The layered alpha of an opacity in percent.
constexpr int glass_alpha(int opacity) {
    return opacity * 255 / 100;
}

class CGlassDialog : public platform::MessageHandler {
public:
    CGlassDialog(platform::MessageLoop& loop, platform::Clock& clock) : m_loop(loop), m_clock(clock) {}

    // The window id under which the loop delivers this dialog's timers.
    void set_window(platform::WindowId window) { m_window = window; }
    platform::WindowId window() const { return m_window; }

    // Shows an alpha of 0..255 on the window; lets it be drawn now; ends the dialog with a code.
    std::function<void(int alpha)> set_alpha;
    std::function<void()> flush;
    std::function<void(int code)> end_dialog;

    void OnCreate();
    void StartFadeOut();
    void on_message(const platform::Message& m) override;
    // Stops both fades (the window is going away).
    void DestroyWindow();

    int opacity() const { return m_opacity; }

private:
    void OnTimer(std::uint32_t id);
    void apply() {
        if (set_alpha) set_alpha(glass_alpha(m_opacity));
    }

    platform::MessageLoop& m_loop;
    platform::Clock& m_clock;
    platform::WindowId m_window = platform::NO_WINDOW;
    int m_opacity = 0;
    bool m_closed = false;
};

}  // namespace devshell
