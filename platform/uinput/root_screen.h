#pragma once
// The size of the X root window, which is what a direct-touch device is mapped onto unless it is tied
// to one output. {0, 0} when there is no display.

#include "platform/clock.h"

namespace platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

// Thread-safe. Asks the X server at most once per REFRESH_MS (a display may be resized at any time);
// between asks it answers from the last reply.
class RootScreen {
public:
    static constexpr TickMs REFRESH_MS = 1000;
    static RootScreen& instance();

    ScreenSize size();
    // Forgets the last reply, so the next size() asks the server.
    void refresh();

private:
    RootScreen() = default;
};

}  // namespace platform
