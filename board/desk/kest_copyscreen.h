#pragma once
// Grabs the whole screen into a 24-bit DIB: at start-up when the board does not start white, and on
// demand to become the current page's background (with the board hidden while the screen is read).

#include <cstdint>

#include "raster/dib/packed_dib.h"

namespace board {

class kest_file;

// The main window and the input the capture needs, provided by the application shell.
class capture_host {
public:
    virtual ~capture_host() = default;
    virtual bool has_main_window() const = 0;
    virtual void show_main_window(bool shown) = 0;
    // A virtual key pressed and released for the program below the board.
    virtual void send_key(std::uint32_t virtual_key) = 0;
    // Blocks while the screen repaints without the board.
    virtual void wait_ms(int milliseconds) = 0;
    virtual void invalidate_main_window() = 0;
    virtual int screen_width() const = 0;
    virtual int screen_height() const = 0;
};

enum class capture_background : std::uint8_t { Keep, Replace };

class kest_copyscreen {
public:
    static constexpr int REPAINT_WAIT_MS = 750;

    kest_copyscreen(capture_host& host, kest_file* document) : m_host(host), m_document(document) {}
    virtual ~kest_copyscreen();
    kest_copyscreen(const kest_copyscreen&) = delete;
    kest_copyscreen& operator=(const kest_copyscreen&) = delete;

    void init() { m_live = true; }
    // The shell makes the capture before the document, and hands the document over once it exists.
    void set_document(kest_file* document) { m_document = document; }
    // How long the board stays hidden before the grab, so the windows below can repaint.
    void set_hide_wait_ms(int milliseconds) { m_hide_wait_ms = milliseconds; }
    // Captures the screen, hiding the board first when asked. 1 on success; a failed grab keeps the
    // previous capture.
    int capture(bool hide_board);
    // Hides the board, sends the key (0: none) to the program below, waits, grabs, shows the board;
    // with Replace the capture becomes the current page's background over cleared (undoable) ink.
    int capture_to_page(capture_background background, std::uint32_t virtual_key);

    const raster::packed_dib* capture() const { return m_capture; }

private:
    // The screen through the graphics seam; null when there is no screen or it cannot be read.
    raster::packed_dib* grab() const;

    capture_host& m_host;
    kest_file* m_document;
    bool m_live = false;
    int m_hide_wait_ms = REPAINT_WAIT_MS;
    raster::packed_dib* m_capture = nullptr;  // owned
};

}  // namespace board
