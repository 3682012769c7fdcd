#pragma once
// What the document needs of its view, so that the document code depends on no view code: the view
// implements this, and the application hands the document a way to make one.

#include <functional>
#include <memory>

#include "platform/message.h"
#include "raster/dib/packed_dib.h"

namespace board {

class document_view {
public:
    virtual ~document_view() = default;
    virtual void set_page_size(int width, int height) = 0;
    virtual void reset_view() = 0;
    virtual void attach(platform::WindowId window) = 0;
    virtual platform::WindowId window() const = 0;
    // The page image the page list composes into; null without one.
    virtual raster::packed_dib* page_image() = 0;
    virtual int zoom() const = 0;
    virtual void page_to_screen(int& x, int& y) const = 0;
    virtual void screen_to_page(int& x, int& y) const = 0;
    virtual void page_rect_to_screen(raster::RECT& rect) const = 0;
    // The back buffer's origin in the main window's client area.
    virtual void buffer_origin(int& x, int& y) const = 0;
    virtual int visible_rects(raster::RECT& buffer_rect, raster::RECT& page_rect,
                              const raster::RECT* client_rect) const = 0;
    virtual void render_rect(const raster::RECT* client_rect) = 0;
};

using document_view_factory = std::function<std::unique_ptr<document_view>()>;

}  // namespace board
