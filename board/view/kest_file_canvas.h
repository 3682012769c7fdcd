#pragma once
// The view of the current page: the composed page image, an integer zoom (n >= 1 magnifies n times,
// n <= -2 shrinks |n| times; 0 and -1 never occur), a pan in page pixels and a rotation, with the
// mapping between page pixels and back-buffer pixels both ways and the rendering of back-buffer
// rectangles from the page image.

#include <cstdint>

#include "board/desk/kest_desktop.h"
#include "board/document/document_view.h"
#include "board/notify.h"
#include "platform/message.h"
#include "raster/dib/packed_dib.h"

namespace board {

enum class zoom_direction : std::uint8_t { In, Out };

class kest_file_canvas : public document_view {
public:
    // Mapped coordinates outside the 32-bit range.
    static constexpr std::int32_t OUT_OF_RANGE = INT32_MIN;
    static constexpr raster::COLORREF BORDER_COLOUR = 0x404040;

    // The back buffer gives the window size W x H and its origin; the queue takes NOTIFY_VIEW. Both
    // outlive the view; either may be null (nothing posted, an empty back buffer).
    kest_file_canvas(const kest_desktop* desktop, app_notify* notify)
        : m_desktop(desktop), m_notify(notify) {}
    ~kest_file_canvas() override;
    kest_file_canvas(const kest_file_canvas&) = delete;
    kest_file_canvas& operator=(const kest_file_canvas&) = delete;

    void set_page_size(int width, int height) override;
    void reset_view() override;
    void attach(platform::WindowId window) override;

    void page_to_screen(int& x, int& y) const override;
    void screen_to_page(int& x, int& y) const override;
    void screen_to_page_float(float& x, float& y) const;
    void page_rect_to_screen(raster::RECT& rect) const override;
    void screen_rect_to_page(raster::RECT& rect) const;
    float scale_to_screen(float length) const;
    float scale_to_page(float length) const;

    int hit_page(int client_x, int client_y) const;
    int is_rotated() const;
    void clamp_pan();
    int pan_by(int start_pan_x, int start_pan_y, int& screen_dx, int& screen_dy);
    void zoom_at(int client_x, int client_y, zoom_direction direction);
    int visible_rects(raster::RECT& buffer_rect, raster::RECT& page_rect,
                      const raster::RECT* client_rect) const override;
    void buffer_origin(int& x, int& y) const override;
    void render_rect(const raster::RECT* client_rect) override;

    raster::packed_dib* page_image() override { return m_has_image ? m_image : nullptr; }
    const raster::packed_dib* page_image() const { return m_has_image ? m_image : nullptr; }
    bool has_image() const { return m_has_image; }
    platform::WindowId window() const override { return m_window; }
    int page_width() const { return m_page_width; }
    int page_height() const { return m_page_height; }
    int pan_x() const { return m_pan_x; }
    int pan_y() const { return m_pan_y; }
    int zoom() const override { return m_zoom; }
    int rotation() const { return m_rotation; }
    // For callers that own the view state directly (tests, a future rotation control).
    void set_view(int zoom, int pan_x, int pan_y, int rotation = 0);

private:
    bool usable() const { return m_window != platform::NO_WINDOW && m_has_image; }
    int buffer_width() const;
    int buffer_height() const;
    void rotate(double& x, double& y, int degrees) const;
    void to_screen(double& x, double& y, int pan_x, int pan_y) const;
    void to_page(double& x, double& y) const;
    raster::RECT page_on_screen(int pan_x, int pan_y) const;
    bool acceptable_x(int pan_x) const;
    bool acceptable_y(int pan_y) const;
    void post_view();

    void fill_around_page(const raster::RECT& target, raster::packed_dib* buffer) const;
    void render_straight(const raster::RECT& target, raster::packed_dib* buffer);
    void render_rotated(const raster::RECT& target, raster::packed_dib* buffer);
    void draw_border(const raster::RECT& target, raster::packed_dib* buffer) const;

    const kest_desktop* m_desktop;
    app_notify* m_notify;
    bool m_has_image = false;
    platform::WindowId m_window = platform::NO_WINDOW;
    raster::packed_dib* m_image = nullptr;  // owned
    int m_page_width = 0, m_page_height = 0;
    int m_pan_x = 0, m_pan_y = 0;
    int m_zoom = 1;
    int m_rotation = 0;
};

// A view for a document, over the back buffer and posting to the queue given.
std::unique_ptr<document_view> make_file_canvas(const kest_desktop* desktop, app_notify* notify);

// What to repaint of the client area after the page changed under a client rectangle: on a scaled or
// turned view a page pixel at its edge spreads over a neighbour or two (and the mapped edges are
// rounded), so the rectangle grows by the zoom factor on each side.
raster::RECT view_repaint_rect(const document_view* view, const raster::RECT& client);

// Rounds half away from zero; NaN and values outside int32 give OUT_OF_RANGE.
std::int32_t view_round(double v);

}  // namespace board
