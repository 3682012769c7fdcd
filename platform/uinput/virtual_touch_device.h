#pragma once
// Where no virtual touch device with its driver is installed, this stands in for both: a HID device
// that takes the 65-byte reports and hands their input events to two event devices, a multi-touch
// screen and an absolute pointer. The real ones are uinput nodes; tests give recording sinks.

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/hid.h"
#include "platform/uinput/touch_report_translator.h"

namespace platform {

class EventSink {
public:
    virtual ~EventSink() = default;
    // Takes one or more whole frames. False when the device did not take them.
    virtual bool emit(std::span<const InputEvent> events) = 0;
};

class VirtualTouchDevice final : public HidDevice {
public:
    VirtualTouchDevice(std::unique_ptr<EventSink> touch, std::unique_ptr<EventSink> pointer);
    // Lifts what is still down before the sinks go, so no contact outlives the handle.
    ~VirtualTouchDevice() override;

    // Both take any of the three report forms; the result says whether the events were delivered.
    int write(std::span<const std::uint8_t> report) override;
    bool set_output_report(std::span<const std::uint8_t> report) override;
    // The stand-in has nothing to report back to the host.
    int read(std::span<std::uint8_t>, int) override { return HID_READ_ERROR; }
    HidCaps caps() const override;
    void cancel() override {}

private:
    bool deliver(std::span<const std::uint8_t> report);

    std::mutex m_mutex;  // reports may come from any thread; slot state and sink order need one turn
    TouchReportTranslator m_translator;
    std::unique_ptr<EventSink> m_touch;
    std::unique_ptr<EventSink> m_pointer;
    std::vector<InputEvent> m_touch_events;
    std::vector<InputEvent> m_pointer_events;
};

// Whether /dev/uinput can be opened for writing.
bool uinput_available();
// Creates the two uinput nodes (vendor 0xAAAA, product 0xBBBB) and the stand-in over them; null when
// /dev/uinput is missing or refuses.
std::unique_ptr<HidDevice> open_uinput_virtual_touch();

// Writes events as the kernel's input_event records (time left zero; the kernel stamps them).
// False unless every byte was written. Used by the uinput nodes; open for tests on a pipe.
bool write_input_events(int fd, std::span<const InputEvent> events);

}  // namespace platform
