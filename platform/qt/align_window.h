#pragma once
// The full-screen alignment window: frameless and topmost over the user area (which may be smaller than
// a monitor, or on the second one). It shows a stretched background, an optional prompt, the anchor and
// the pen sprite where it is told, and reports left and right clicks and Escape. Enter does nothing.

#include <functional>
#include <memory>
#include <string>

namespace platform::qt {

struct AlignArea {
    int left = 0, top = 0, right = 0, bottom = 0;  // root pixels; right and bottom are exclusive
};

struct AlignPictures {
    std::string background;  // stretched over the window
    std::string anchor;      // 71 x 71, drawn at anchor - (38, 37)
    std::string pen;         // two 55 x 51 halves: image, then mask
};

struct AlignDraw {
    bool anchor = false;
    int anchor_x = 0, anchor_y = 0;
    bool pen = false;
    int pen_x = 0, pen_y = 0;
};

struct AlignInput {
    std::function<void(int, int)> left_up;  // client coordinates
    std::function<void()> right_up;
    std::function<void()> escape;
};

class AlignWindow {
public:
    // `prompt` (plain text) is drawn on the background, centred at 65 % of the height; empty for none.
    // `instruction`, the one line that tells what to do, stands larger near the top.
    AlignWindow(const AlignArea& area, const AlignPictures& pictures, const std::u16string& prompt,
                AlignInput input, const std::u16string& instruction = {});
    ~AlignWindow();
    AlignWindow(const AlignWindow&) = delete;
    AlignWindow& operator=(const AlignWindow&) = delete;

    void show();
    void draw(const AlignDraw& d);
    // Runs the window modally until end(); the result given to end().
    int run();
    void end(int result);
    // The picture the window shows, saved as a PNG (for checks of what the user sees).
    bool save_picture(const std::string& png_file) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace platform::qt
