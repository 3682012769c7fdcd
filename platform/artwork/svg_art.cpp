#include "platform/artwork/svg_art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>

namespace platform::art {

namespace {

// Copies the premultiplied ARGB surface out as straight RGBA; false when no pixel is visible.
bool take_pixels(cairo_surface_t* surface, int width, int height, rgba_image& out) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.width = width;
    out.height = height;
    out.rgba.assign(std::size_t(width) * height * 4, 0);
    bool visible = false;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            std::uint8_t* o = &out.rgba[(std::size_t(y) * width + x) * 4];
            if (a == 0) continue;
            visible = true;
            const auto straight = [a](unsigned c) {
                return std::uint8_t(std::min(255u, (c * 255 + a / 2) / a));
            };
            o[0] = straight(p >> 16 & 0xFF);
            o[1] = straight(p >> 8 & 0xFF);
            o[2] = straight(p & 0xFF);
            o[3] = std::uint8_t(a);
        }
    }
    return visible;
}

struct surface_holder {
    cairo_surface_t* surface;
    cairo_t* cr;
    surface_holder(int w, int h)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
    ~surface_holder() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    bool ok() const { return cairo_status(cr) == CAIRO_STATUS_SUCCESS; }
};

}  // namespace

bool render_svg(const std::string& svg_text, int width, int height, rgba_image& out, std::string& reason) {
    out = rgba_image{};
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        reason = "bad size";
        return false;
    }
    if (svg_text.find("<svg") == std::string::npos) {
        reason = "not an SVG document";
        return false;
    }
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg_text.data()), svg_text.size(), &error);
    if (!handle) {
        reason = error && error->message ? error->message : "unreadable SVG";
        if (error) g_error_free(error);
        return false;
    }
    surface_holder s(width, height);
    bool drawn = false;
    if (s.ok()) {
        const RsvgRectangle viewport{0, 0, double(width), double(height)};
        drawn = rsvg_handle_render_document(handle, s.cr, &viewport, &error) != FALSE;
    }
    g_object_unref(handle);
    if (!drawn) {
        reason = error && error->message ? error->message : "the document does not render";
        if (error) g_error_free(error);
        return false;
    }
    if (!take_pixels(s.surface, width, height, out)) {
        reason = "the document draws nothing";
        return false;
    }
    return true;
}

bool render_text(const std::string& utf8, const text_style& style, int width, int height, rgba_image& out,
                 std::string& reason) {
    out = rgba_image{};
    if (utf8.empty() || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        reason = utf8.empty() ? "empty text" : "bad size";
        return false;
    }
    surface_holder s(width, height);
    if (!s.ok()) {
        reason = "no drawing surface";
        return false;
    }
    cairo_select_font_face(s.cr, style.family.c_str(), CAIRO_FONT_SLANT_NORMAL,
                           style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(s.cr, style.pixel_size);
    cairo_text_extents_t ext;
    cairo_text_extents(s.cr, utf8.c_str(), &ext);
    cairo_font_extents_t font;
    cairo_font_extents(s.cr, &font);
    const double x = (width - ext.x_advance) / 2.0;
    const double y = (height - (font.ascent + font.descent)) / 2.0 + font.ascent;
    cairo_set_source_rgb(s.cr, (style.rgb >> 16 & 0xFF) / 255.0, (style.rgb >> 8 & 0xFF) / 255.0,
                         (style.rgb & 0xFF) / 255.0);
    cairo_move_to(s.cr, std::max(0.0, x), y);
    cairo_show_text(s.cr, utf8.c_str());
    if (!take_pixels(s.surface, width, height, out)) {
        reason = "the text draws nothing";
        return false;
    }
    return true;
}

}  // namespace platform::art
