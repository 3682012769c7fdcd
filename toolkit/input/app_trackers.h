#pragma once
// The two contact trackers of the whiteboard: touch batches and coloured-pen messages become events
// {slot 0..3, x, y, kind} for the board. Each keeps four slots and forgets everything after four seconds
// without input. Pure: time and inputs come from the caller.

#include <array>
#include <cstdint>

#include "platform/clock.h"
#include "platform/touch/touch_input.h"

constexpr int APP_CONTACT_SLOTS = 4;
// The most inputs of one WM_TOUCH that are read; more fingers than that are not seen at once.
constexpr int APP_TOUCH_BATCH = 32;
constexpr int APP_TOUCH_QUEUE = 16;
constexpr platform::TickMs APP_TRACKER_SILENCE_MS = 4000;

enum app_contact_kind : int {
    APP_CONTACT_DOWN = 1,
    APP_CONTACT_MOVE = 2,
    APP_CONTACT_UP = 3,
    APP_CONTACT_EVICTED = 4
};

struct app_contact_event {
    int slot = 0;
    std::uint32_t id = 0;  // touch id; the pen index for pens
    int x = 0, y = 0;
    int kind = 0;
    bool primary = false;  // the contact that also arrives as mouse input
};

class app_touch_event {
public:
    bool enabled = true;

    // One WM_TOUCH: `inputs` are the `count` records read for it (null when reading failed); the
    // position is turned from hundredths of a screen pixel into client pixels with the client origin.
    // The first four inputs are taken; of the rest only releases of contacts that hold a slot, so that
    // a fifth finger lifting in the same change as four others does not keep its slot.
    // 1 when events were queued.
    int take(const platform::touch::TouchInput* inputs, int count, platform::TickMs now, int origin_x,
             int origin_y);
    void reset();

    int event_count() const { return m_count; }
    const app_contact_event& event(int i) const { return m_queue[static_cast<std::size_t>(i)]; }
    int input_count() const { return m_inputs; }
    // The slot of the primary contact, -1 when none is down.
    int primary_slot() const;
    bool slot_in_use(int slot) const { return m_slots[static_cast<std::size_t>(slot)].in_use; }

private:
    struct slot_state {
        bool in_use = false;
        std::uint32_t id = 0;
        int x = 0, y = 0;
        int state = 0;  // 1 down, 2 moved
        platform::TickMs tick = 0;
    };
    void queue(int slot, std::uint32_t id, int x, int y, int kind);
    void handle(const platform::touch::TouchInput& in, platform::TickMs now, int origin_x, int origin_y);
    void down(std::uint32_t id, int x, int y, platform::TickMs now);
    bool holds_slot(std::uint32_t id) const;

    std::array<slot_state, APP_CONTACT_SLOTS> m_slots{};
    std::array<app_contact_event, APP_TOUCH_QUEUE> m_queue{};
    int m_count = 0;
    int m_inputs = 0;
    bool m_heard = false;
    platform::TickMs m_last = 0;
    // The primary contact's id, kept from its down to its up (or a reset); -1 none.
    std::int64_t m_primary_id = -1;
};

class trel_event {
public:
    bool enabled = true;

    // One WM_HPR_PEN_DATA (wparam x << 16 | y, lparam pen << 16 | status); 1 when it made an event.
    int take(std::uintptr_t wparam, std::intptr_t lparam, platform::TickMs now);
    void reset();

    const app_contact_event& current() const { return m_event; }
    bool valid() const { return m_valid; }
    int first_pen() const { return m_first_pen; }

private:
    struct slot_state {
        bool in_use = false;
        int x = 0, y = 0;
        int state = 0;
        platform::TickMs tick = 0;
    };
    std::array<slot_state, APP_CONTACT_SLOTS> m_slots{};
    app_contact_event m_event{};
    bool m_valid = false;
    int m_first_pen = -1;
    bool m_heard = false;
    platform::TickMs m_last = 0;
};
