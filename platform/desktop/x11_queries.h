#pragma once
// One xcb connection to the display and the requests the window lookups share. A request about another
// program's window can meet a window that has gone; it then answers empty (0, nothing), never a fault.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace platform::x11 {

// Owns one xcb reply.
template <typename T>
struct Reply {
    T* p = nullptr;
    explicit Reply(T* r) : p(r) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    explicit operator bool() const { return p != nullptr; }
    T* operator->() const { return p; }
};

class Connection {
public:
    // The display named by DISPLAY and its default screen; null when none accepts.
    static std::unique_ptr<Connection> open();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    xcb_connection_t* get() const { return m_c; }
    int screen_number() const { return m_screen_number; }
    xcb_window_t root() const { return m_root; }  // 0 when the screen was not found
    std::uint16_t root_width() const { return m_root_w; }
    std::uint16_t root_height() const { return m_root_h; }
    // False once the connection has broken, or without a root.
    bool usable() const;

    xcb_atom_t atom(const char* name) const;  // XCB_ATOM_NONE when it cannot be had
    // The property's bytes, at most `max_words` 32-bit units of them; empty when absent.
    std::string property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, std::uint32_t max_words) const;
    // A property of 32-bit items (windows, atoms, states); empty when absent or of another format.
    std::vector<std::uint32_t> words(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                     std::uint32_t max_words = 4096) const;
    std::vector<xcb_window_t> children(xcb_window_t w) const;
    // The parent, or 0 at the root or when the window has gone.
    xcb_window_t parent(xcb_window_t w) const;

private:
    Connection(xcb_connection_t* c, int screen_number);

    xcb_connection_t* m_c;
    int m_screen_number;
    xcb_window_t m_root = 0;
    std::uint16_t m_root_w = 0, m_root_h = 0;
};

}  // namespace platform::x11
