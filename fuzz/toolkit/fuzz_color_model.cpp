// The colour dialog's model over any colour table picture, any stored colour record and any text typed
// into the red, green and blue boxes, with presses and drags anywhere: channels stay 0..255, the boxes'
// rule keeps at most three digits, and the spot and the bar's line stay on their pictures.
#include <cstdint>
#include <string>

#include "raster/dib/packed_dib.h"
#include "toolkit/colorpick/dlg_color_model.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    std::size_t left() const { return m_size - m_at; }
    const std::uint8_t* here() const { return m_data + m_at; }
    void skip(std::size_t n) { m_at += n < left() ? n : left(); }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint16_t half() { return static_cast<std::uint16_t>((byte() << 8) | byte()); }
    std::int32_t word() { return static_cast<std::int32_t>((std::uint32_t(half()) << 16) | half()); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A stored picture buffer when the bytes make one, else a small 24-bit or palette picture of them.
raster::packed_dib* table_of(Bytes& in) {
    const std::size_t length = in.half();
    if (length > 0 && length <= in.left()) {
        raster::packed_dib* dib = raster::Dib_FromBuf(in.here(), length);
        in.skip(length);
        if (dib) return dib;
    }
    const int w = in.byte() % 48, h = in.byte() % 32;
    const bool palette = (in.byte() & 1) != 0;
    std::uint8_t colours[3 * 16];
    for (std::uint8_t& c : colours) c = in.byte();
    raster::packed_dib* dib =
        palette ? raster::dib_create_palette(w, h, 16, colours) : raster::dib_create(w, h, true, 0);
    if (!dib) return nullptr;
    for (int y = 0; y < h && !in.empty(); ++y)
        for (int x = 0; x < w && !in.empty(); ++x) {
            if (std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y)) {
                p[0] = palette ? in.byte() % 16 : in.byte();
                if (!palette) p[1] = in.byte(), p[2] = in.byte();
            }
        }
    return dib;
}

void check(const dlg_color_model& m) {
    for (int box = 0; box < 3; ++box)
        if (m.channel(box) < 0 || m.channel(box) > 255) __builtin_trap();
    if (!m.table_view()) return;
    const int w = raster::dib_width(m.table_view()), h = raster::dib_height(m.table_view());
    if (m.spot().x < 0 || m.spot().y < 0 || (w > 0 && m.spot().x >= w) || (h > 0 && m.spot().y >= h))
        __builtin_trap();
    if (m.shade_position() < 0 || m.shade_position() >= raster::dib_width(m.bar())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    raster::packed_dib* table = table_of(in);
    dlg_color_model model;
    const app_point table_at{static_cast<std::int16_t>(in.half()), static_cast<std::int16_t>(in.half())};
    const app_point bar_at{static_cast<std::int16_t>(in.half()), static_cast<std::int16_t>(in.half())};
    const int ready = model.setup(table, table_at, bar_at);
    raster::dib_free(table);
    std::int32_t record[6];
    for (std::int32_t& r : record) r = in.word();
    if (ready) {
        model.load_record(record);
        check(model);
    }
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        switch (op % 7) {
            case 0: {  // text typed into a box, then its value taken
                std::string typed(in.byte() % 80, '\0');
                for (char& c : typed) c = static_cast<char>(in.byte());
                const dlg_color_edit_result r = dlg_color_edit_rule(typed);
                if (r.value < 0 || r.value > 255) __builtin_trap();
                if (r.replace && (r.text.empty() || r.text.size() > 3)) __builtin_trap();
                for (char c : r.text)
                    if (c < '0' || c > '9') __builtin_trap();
                if (ready) model.set_channel(op >> 6, r.value);
                break;
            }
            case 1:
                if (ready) model.set_channel(in.byte() % 5 - 1, in.word());
                break;
            case 2:
            case 3: {
                const int x = static_cast<std::int16_t>(in.half()), y = static_cast<std::int16_t>(in.half());
                if (op % 7 == 2)
                    model.down(x, y);
                else
                    model.move(x, y);
                if (op & 0x80) model.up();
                break;
            }
            case 4:
                model.shade_bar((op & 0x80) != 0, in.word(), (op & 0x40) != 0);
                break;
            case 5: {  // the record stored and read again, as the next opening of the dialog does
                model.store_record(record);
                if (ready) model.load_record(record);
                break;
            }
            default:
                for (std::int32_t& r : record)
                    r = (op & 0x80) ? in.word() : static_cast<std::int32_t>(in.byte() % 8);
                if (ready) model.load_record(record);
                break;
        }
        if (ready) check(model);
    }
    return 0;
}
