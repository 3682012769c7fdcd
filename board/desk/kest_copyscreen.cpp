#include "board/desk/kest_copyscreen.h"

#include "board/document/kest_file.h"
#include "raster/dib/dib_gdi.h"

namespace board {

kest_copyscreen::~kest_copyscreen() {
    raster::dib_free(m_capture);
}

raster::packed_dib* kest_copyscreen::grab() const {
    platform::gfx::Backend* backend = platform::gfx::backend();
    platform::gfx::Surface* screen = backend ? backend->screen() : nullptr;
    if (!screen) return nullptr;
    return raster::dib_from_dc_rect(screen, screen, 0, 0, m_host.screen_width(), m_host.screen_height());
}

int kest_copyscreen::capture(bool hide_board) {
    const bool window = m_host.has_main_window();
    if (window && hide_board) {
        m_host.show_main_window(false);
        m_host.wait_ms(m_hide_wait_ms);
    }
    raster::packed_dib* fresh = grab();
    if (window) m_host.show_main_window(true);
    if (!fresh) return 0;
    raster::dib_free(m_capture);
    m_capture = fresh;
    return 1;
}

int kest_copyscreen::capture_to_page(capture_background background, std::uint32_t virtual_key) {
    if (!m_host.has_main_window()) return 0;
    m_host.show_main_window(false);
    if (virtual_key) m_host.send_key(virtual_key);
    m_host.wait_ms(m_hide_wait_ms);
    raster::packed_dib* fresh = background == capture_background::Replace ? grab() : nullptr;
    m_host.show_main_window(true);
    int result = background == capture_background::Keep ? 1 : 0;
    if (fresh) {
        raster::dib_free(m_capture);
        m_capture = fresh;
        result = 1;
        if (m_live && m_document && m_document->pages()) {
            m_document->pages()->set_page_background(m_capture);
            m_document->record_undo();
            m_document->pages()->clear_page_ink();
        }
    }
    m_host.invalidate_main_window();
    return result;
}

}  // namespace board
