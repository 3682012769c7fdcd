#pragma once
// The screen alignment window: it leads the user from calibration target to calibration target with an
// animated anchor and takes one sample per target, from the device (raw points while the window is the
// engine's alignment window) or from a mouse click. This is the window's logic; what it draws goes to a
// canvas, which the program shows on the screen and tests read back.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/calib/calib_types.h"
#include "platform/message.h"

namespace devshell {

constexpr std::uint32_t ALIGN_DONE = 1025;   // posted to itself after the last target: result 1
constexpr std::uint32_t ALIGN_CLOSE = 1026;  // from the main dialog: result 2
constexpr std::uint32_t ALIGN_TIMER_ANIMATE = 1;
constexpr std::uint32_t ALIGN_TIMER_BLINK = 2;
constexpr platform::TickMs ALIGN_ANIMATE_MS = 15;
constexpr platform::TickMs ALIGN_BLINK_MS = 500;
constexpr float ANCHOR_STEP = 12.0f;
constexpr int ALIGN_RESULT_DONE = 1;
constexpr int ALIGN_RESULT_CANCELLED = 2;
// Where the pictures go relative to the anchor or target (window pixels).
constexpr int ANCHOR_SIZE = 71;
constexpr int ANCHOR_HOT_X = 38;
constexpr int ANCHOR_HOT_Y = 37;
constexpr int PEN_WIDTH = 55;
constexpr int PEN_HEIGHT = 51;
constexpr int PEN_LIFTED_OFFSET = 20;
// The device's raw point events as the engine posts them.
constexpr int ALIGN_EVENT_MOVE = 1;
constexpr int ALIGN_EVENT_DOWN = 2;
constexpr int ALIGN_EVENT_UP = 4;
constexpr int ALIGN_STEADY_UNITS = 2;

// What the window shows: the background, the anchor, and once the anchor rests on its target the pen
// sprite, blinking between two places.
struct AlignScene {
    bool anchor_shown = false;
    float anchor_x = 0, anchor_y = 0;  // window pixels
    bool pen_shown = false;
    int pen_x = 0, pen_y = 0;  // top-left of the sprite
};

class AlignCanvas {
public:
    virtual ~AlignCanvas() = default;
    virtual void draw(const AlignScene& scene) = 0;
    virtual void end(int result) = 0;
};

class CAlignScreenDlg final : public platform::MessageHandler {
public:
    // `targets` are screen pixels; the window covers `area`, so targets are drawn at target - area origin.
    CAlignScreenDlg(platform::MessageLoop& loop, AlignCanvas& canvas, std::vector<engine::PixelPoint> targets,
                    const engine::PixelRect& area);

    void set_window(platform::WindowId window) { m_window = window; }
    platform::WindowId window() const { return m_window; }

    // The window is up: timer 2 starts and the anchor moves from the area's centre to the first target.
    void OnInitDialog();
    void on_message(const platform::Message& m) override;
    void OnLButtonUp(int x, int y);  // client coordinates
    // Off while a device is there: its samples are device units, which a click position is not.
    void set_clicks_take_samples(bool on) { m_clicks_take_samples = on; }
    void OnRButtonUp();
    void OnEscape();

    // Samples taken so far, one per target in target order.
    const std::vector<engine::PixelPoint>& samples() const { return m_samples; }
    int current() const { return m_current; }
    bool animating() const { return m_animating; }
    const AlignScene& scene() const { return m_scene; }
    bool ended() const { return m_result != 0; }
    int result() const { return m_result; }

private:
    void take_sample(int x, int y);
    void step_back();
    void animate_to(float from_x, float from_y, int target);
    void on_animate();
    void on_blink();
    void on_align_point(int x, int y, int event);
    void finish(int result);
    engine::PixelPoint target_in_window(int i) const;

    platform::MessageLoop& m_loop;
    AlignCanvas& m_canvas;
    std::vector<engine::PixelPoint> m_targets;
    engine::PixelRect m_area;
    platform::WindowId m_window = platform::NO_WINDOW;
    std::vector<engine::PixelPoint> m_samples;
    int m_current = -1;
    bool m_animating = false;
    float m_step_x = 0, m_step_y = 0;
    bool m_blink_frame = false;
    int m_filter_count = 0;
    bool m_clicks_take_samples = true;
    engine::PixelPoint m_second;
    AlignScene m_scene;
    int m_result = 0;
};

}  // namespace devshell
