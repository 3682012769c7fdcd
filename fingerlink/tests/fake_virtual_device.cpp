#include "fake_virtual_device.h"

#include <algorithm>

namespace fl_test {
namespace {

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool zero_from(std::span<const std::uint8_t> b, std::size_t from, std::size_t to) {
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(from),
                       b.begin() + static_cast<std::ptrdiff_t>(to), [](std::uint8_t v) { return v == 0; });
}

}  // namespace

Decoded decode(std::span<const std::uint8_t> b, Path path) {
    Decoded d;
    d.path = path;
    d.bytes.assign(b.begin(), b.end());
    if (b.size() != 65 || b[0] != 4) return d;
    if (b[1] == 0x16) {
        d.form = Form::Touch;
        const std::size_t n = b[23];
        if (n > 2) return d;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = 3 + 10 * i;
            d.contacts.push_back(
                {b[at], b[at + 1], le16(b, at + 2), le16(b, at + 4), le16(b, at + 6), le16(b, at + 8)});
        }
        d.layout_ok = b[2] == 1 && zero_from(b, 3 + 10 * n, 23) && zero_from(b, 24, 65);
    } else if (b[1] == 0x0E) {
        d.form = Form::ShortTouch;
        const std::size_t n = b[15];
        if (n > 2) return d;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = 3 + 6 * i;
            d.contacts.push_back({b[at], b[at + 1], le16(b, at + 2), le16(b, at + 4), 0, 0});
        }
        d.layout_ok = b[2] == 1 && zero_from(b, 3 + 6 * n, 15) && zero_from(b, 16, 65);
    } else if (b[1] == 7) {
        d.form = Form::Mouse;
        d.buttons = b[3];
        d.x = le16(b, 4);
        d.y = le16(b, 6);
        d.wheel = static_cast<std::int8_t>(b[8]);
        d.layout_ok = b[2] == 3 && zero_from(b, 9, 65);
    }
    return d;
}

FakeDevice::~FakeDevice() {
    std::lock_guard lock(m_s->mutex);
    ++m_s->closes;
}

int FakeDevice::write(std::span<const std::uint8_t> report) {
    std::lock_guard lock(m_s->mutex);
    m_s->received.push_back(decode(report, Path::Write));
    return m_s->write_result != 0 ? m_s->write_result : static_cast<int>(report.size());
}

bool FakeDevice::set_output_report(std::span<const std::uint8_t> report) {
    std::lock_guard lock(m_s->mutex);
    m_s->received.push_back(decode(report, Path::SetOutputReport));
    return m_s->set_output_result;
}

void FakeBackend::add(std::string path, std::uint16_t vendor, std::uint16_t product) {
    platform::HidDeviceInfo info;
    info.path = std::move(path);
    info.vendor_id = vendor;
    info.product_id = product;
    info.caps = {65, 65, 0, 0x0D, 0x04, true};
    entries.push_back(info);
}

std::vector<platform::HidDeviceInfo> FakeBackend::enumerate(std::uint16_t vendor_id,
                                                            std::uint16_t product_id) {
    std::vector<platform::HidDeviceInfo> out;
    for (const auto& e : entries)
        if ((vendor_id == 0 || e.vendor_id == vendor_id) && (product_id == 0 || e.product_id == product_id))
            out.push_back(e);
    return out;
}

std::unique_ptr<platform::HidDevice> FakeBackend::open(const std::string& path) {
    if (std::find(refuse.begin(), refuse.end(), path) != refuse.end()) return nullptr;
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.path == path; });
    if (it == entries.end()) return nullptr;
    opened.push_back(path);
    std::lock_guard lock(state->mutex);
    ++state->opens;
    return std::make_unique<FakeDevice>(state);
}

}  // namespace fl_test
