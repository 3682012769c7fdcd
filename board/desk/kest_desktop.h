#pragma once
// The back buffer of the main window: a 24-bit DIB of the client size into which the board is composed
// before the platform presents it. Its rectangle starts at the client origin.

#include <cstdint>

#include "platform/message.h"
#include "raster/dib/packed_dib.h"

namespace board {

class kest_desktop {
public:
    kest_desktop() = default;
    virtual ~kest_desktop();
    kest_desktop(const kest_desktop&) = delete;
    kest_desktop& operator=(const kest_desktop&) = delete;

    void init();
    // The client size of the window just (re)sized; the DIB starts white. No DIB for a width <= 0.
    void attach(platform::WindowId window, int client_width, int client_height);

    // The rectangle counts only when live with a window; otherwise it is empty at (0, 0).
    raster::RECT rect() const;
    bool hit(int x, int y) const;
    void client_to_buffer_point(int& x, int& y) const;

    raster::packed_dib* dib() { return m_dib; }
    const raster::packed_dib* dib() const { return m_dib; }
    platform::WindowId window() const { return m_window; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    bool m_live = false;
    platform::WindowId m_window = platform::NO_WINDOW;
    raster::packed_dib* m_dib = nullptr;  // owned
    int m_x = 0, m_y = 0;
    int m_width = 0, m_height = 0;
};

}  // namespace board
