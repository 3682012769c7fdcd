#include "board/desk/kest_desktop.h"

namespace board {

kest_desktop::~kest_desktop() {
    raster::dib_free(m_dib);
}

void kest_desktop::init() {
    raster::dib_free(m_dib);
    m_dib = nullptr;
    m_window = platform::NO_WINDOW;
    m_x = m_y = m_width = m_height = 0;
    m_live = true;
}

void kest_desktop::attach(platform::WindowId window, int client_width, int client_height) {
    raster::dib_free(m_dib);
    m_dib = nullptr;
    m_window = window;
    m_x = m_y = 0;
    m_width = client_width;
    m_height = client_height;
    if (client_width > 0) m_dib = raster::dib_create(client_width, client_height, true, 0xFFFFFFFF);
}

raster::RECT kest_desktop::rect() const {
    if (!m_live || m_window == platform::NO_WINDOW) return {};
    return {m_x, m_y, m_x + m_width, m_y + m_height};
}

bool kest_desktop::hit(int x, int y) const {
    const raster::RECT r = rect();
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void kest_desktop::client_to_buffer_point(int& x, int& y) const {
    const raster::RECT r = rect();
    x -= r.left;
    y -= r.top;
}

}  // namespace board
