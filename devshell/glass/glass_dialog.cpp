#include "devshell/glass/glass_dialog.h"

namespace devshell {

void CGlassDialog::OnCreate() {
    m_loop.set_timer(m_window, TIMER_FADE_IN, GLASS_PERIOD_MS);
    OnTimer(TIMER_FADE_IN);
    if (flush) flush();
    m_clock.sleep_ms(GLASS_PERIOD_MS);
}

void CGlassDialog::StartFadeOut() {
    m_loop.kill_timer(m_window, TIMER_FADE_IN);
    m_loop.set_timer(m_window, TIMER_FADE_OUT, GLASS_PERIOD_MS);
}

void CGlassDialog::on_message(const platform::Message& m) {
    if (m.msg == platform::WM_TIMER) OnTimer(static_cast<std::uint32_t>(m.wparam));
}

void CGlassDialog::OnTimer(std::uint32_t id) {
    if (id == TIMER_FADE_IN) {
        apply();
        if (m_opacity < GLASS_FULL)
            m_opacity += GLASS_STEP;
        else
            m_loop.kill_timer(m_window, TIMER_FADE_IN);
    } else if (id == TIMER_FADE_OUT) {
        apply();
        // The dialog closes once the floor is shown, not at the first tick.
        if (m_opacity > GLASS_FLOOR) {
            m_opacity -= GLASS_STEP;
            return;
        }
        m_loop.kill_timer(m_window, TIMER_FADE_OUT);
        if (!m_closed && end_dialog) {
            m_closed = true;
            end_dialog(DIALOG_OK);
        }
    }
}

void CGlassDialog::DestroyWindow() {
    m_loop.kill_timer(m_window, TIMER_FADE_IN);
    m_loop.kill_timer(m_window, TIMER_FADE_OUT);
}

}  // namespace devshell
