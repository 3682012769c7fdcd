#pragma once
// Turns the virtual touch device's reports into input events, the way its driver would: contacts become
// type-B multi-touch slots (one slot per contact id), the mouse form becomes an absolute pointer.
// Pure: the events go into vectors, the caller writes them to the devices.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

struct InputEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;
    bool operator==(const InputEvent&) const = default;
};

// Contact ids 0..3, the device's four simultaneous contacts. Larger ids are dropped.
constexpr int TOUCH_SLOTS = 4;
// The kernel's range for ABS_MT_TRACKING_ID; ids wrap within it.
constexpr std::int32_t TRACKING_ID_MAX = 0xFFFF;

enum class ReportVerdict : std::uint8_t { Touch, Pointer, Rejected };

class TouchReportTranslator {
public:
    // Appends the events of one report (ending in SYN_REPORT) to `touch` or `pointer`. A report that is
    // not 65 bytes, has another report id, an unknown form or a contact count above two is rejected and
    // appends nothing.
    ReportVerdict translate(std::span<const std::uint8_t> report, std::vector<InputEvent>& touch,
                            std::vector<InputEvent>& pointer);
    // Ends every contact and releases every button, one frame per device when anything was held.
    void release_all(std::vector<InputEvent>& touch, std::vector<InputEvent>& pointer);

    bool slot_down(int slot) const { return m_slots[slot].down; }

private:
    struct Contact {
        std::uint8_t status;
        std::uint8_t id;
        std::uint16_t x, y, width, height;
        bool has_size;
    };
    void apply_contact(const Contact& c, std::vector<InputEvent>& out);
    void finish_touch_frame(std::vector<InputEvent>& out);

    struct Slot {
        bool down = false;
        std::uint16_t x = 0, y = 0;
    };
    std::array<Slot, TOUCH_SLOTS> m_slots{};
    std::int32_t m_next_tracking_id = 0;
    bool m_touching = false;
    std::uint8_t m_buttons = 0;
};

}  // namespace platform
