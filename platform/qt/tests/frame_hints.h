#pragma once
// What a top-level window asks of the window manager about its frame, read back from the X server on a
// connection of its own: the Motif functions (which boxes the frame may offer) and whether its size is
// fixed (a window of one size gets no maximise box from any manager).
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform::qt::testing {

struct FrameHints {
    bool found = false;
    bool functions_given = false;  // the Motif hints name the functions, so the rest are withheld
    std::uint32_t functions = 0;
    bool fixed_size = false;
    bool offers_minimise() const { return !functions_given || (functions & (1u | 8u)); }  // ALL, MINIMIZE
    // Some managers read no Motif functions and offer maximise to every window they can resize.
    bool offers_maximise() const {
        return !fixed_size || !functions_given || (functions & (1u | 16u));  // ALL, MAXIMIZE
    }
};

inline FrameHints read_frame_hints(std::uint32_t window) {
    FrameHints h;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return h;
    }
    const char* name = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (a) {
        xcb_get_property_reply_t* p =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, a->atom, XCB_ATOM_ANY, 0, 5), nullptr);
        if (p && p->format == 32 && xcb_get_property_value_length(p) >= 8) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(p));
            h.functions_given = v[0] & 1u;
            h.functions = v[1];
        }
        std::free(p);
    }
    std::free(a);
    // WM_NORMAL_HINTS: flags, then x, y, width, height, min width/height, max width/height, ...
    xcb_get_property_reply_t* s = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_ANY, 0, 18), nullptr);
    if (s && s->format == 32 && xcb_get_property_value_length(s) >= 36) {
        h.found = true;
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(s));
        const bool min = v[0] & 16u, max = v[0] & 32u;
        h.fixed_size = min && max && v[5] == v[7] && v[6] == v[8];
    }
    std::free(s);
    xcb_disconnect(c);
    return h;
}

}  // namespace platform::qt::testing
