#include "platform/uinput/virtual_touch_device.h"

#include "platform/uinput/virtual_touch_report.h"

namespace platform {

VirtualTouchDevice::VirtualTouchDevice(std::unique_ptr<EventSink> touch, std::unique_ptr<EventSink> pointer)
    : m_touch(std::move(touch)), m_pointer(std::move(pointer)) {}

VirtualTouchDevice::~VirtualTouchDevice() {
    std::lock_guard lock(m_mutex);
    m_touch_events.clear();
    m_pointer_events.clear();
    m_translator.release_all(m_touch_events, m_pointer_events);
    if (!m_touch_events.empty() && m_touch) m_touch->emit(m_touch_events);
    if (!m_pointer_events.empty() && m_pointer) m_pointer->emit(m_pointer_events);
}

bool VirtualTouchDevice::deliver(std::span<const std::uint8_t> report) {
    std::lock_guard lock(m_mutex);
    m_touch_events.clear();
    m_pointer_events.clear();
    switch (m_translator.translate(report, m_touch_events, m_pointer_events)) {
        case ReportVerdict::Touch:
            return m_touch && m_touch->emit(m_touch_events);
        case ReportVerdict::Pointer:
            return m_pointer && m_pointer->emit(m_pointer_events);
        case ReportVerdict::Rejected:
            break;
    }
    return false;
}

int VirtualTouchDevice::write(std::span<const std::uint8_t> report) {
    return deliver(report) ? static_cast<int>(report.size()) : -1;
}

bool VirtualTouchDevice::set_output_report(std::span<const std::uint8_t> report) {
    return deliver(report);
}

HidCaps VirtualTouchDevice::caps() const {
    HidCaps c;
    c.input_report_length = VIRTUAL_TOUCH_REPORT_BYTES;
    c.output_report_length = VIRTUAL_TOUCH_REPORT_BYTES;
    c.numbered_reports = true;
    return c;
}

}  // namespace platform
