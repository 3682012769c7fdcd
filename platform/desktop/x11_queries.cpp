#include "platform/desktop/x11_queries.h"

#include <cstring>

namespace platform::x11 {

std::unique_ptr<Connection> Connection::open() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<Connection>(new Connection(c, screen));
}

Connection::Connection(xcb_connection_t* c, int screen_number) : m_c(c), m_screen_number(screen_number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (it.data) {
        m_root = it.data->root;
        m_root_w = it.data->width_in_pixels;
        m_root_h = it.data->height_in_pixels;
    }
}

Connection::~Connection() {
    xcb_disconnect(m_c);
}

bool Connection::usable() const {
    return m_root && !xcb_connection_has_error(m_c);
}

xcb_atom_t Connection::atom(const char* name) const {
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, std::strlen(name), name), nullptr));
    return r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string Connection::property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                 std::uint32_t max_words) const {
    if (prop == XCB_ATOM_NONE) return {};
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, max_words), nullptr));
    if (!r) return {};
    const int len = xcb_get_property_value_length(r.p);
    return std::string(static_cast<const char*>(xcb_get_property_value(r.p)), len > 0 ? std::size_t(len) : 0);
}

std::vector<std::uint32_t> Connection::words(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type,
                                             std::uint32_t max_words) const {
    std::vector<std::uint32_t> out;
    if (prop == XCB_ATOM_NONE) return out;
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, max_words), nullptr));
    if (!r || r->format != 32) return out;
    const int n = xcb_get_property_value_length(r.p) / 4;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.p));
    out.assign(v, v + (n > 0 ? n : 0));
    return out;
}

std::vector<xcb_window_t> Connection::children(xcb_window_t w) const {
    std::vector<xcb_window_t> out;
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
    if (!r) return out;
    const xcb_window_t* c = xcb_query_tree_children(r.p);
    const int n = xcb_query_tree_children_length(r.p);
    out.assign(c, c + (n > 0 ? n : 0));
    return out;
}

xcb_window_t Connection::parent(xcb_window_t w) const {
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr));
    if (!r || r->parent == m_root) return 0;
    return r->parent;
}

}  // namespace platform::x11
