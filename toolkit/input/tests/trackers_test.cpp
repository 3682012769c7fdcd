/*
 * Feeds hand-made messages straight into the touch and pen trackers and checks the contact events
 * that come out, with no window involved. The tests pass every time as an argument, so timeouts
 * are exact and need no waiting. Each take() replaces the events of the call before, while held
 * slots carry over to later calls on the same tracker, so the order of calls within a test
 * matters. Event kinds appear as numbers in the touch tests: 1 down, 2 move, 3 up, 4 evicted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/input/app_trackers.h"

namespace touch = platform::touch;

namespace {

// Builds an input at pixel x,y in hundredths of a pixel. The remainders 37 and 99 check that the
// tracker cuts down rather than rounds: y 60 becomes 6099, which must still come out as 60.
touch::TouchInput in(std::uint32_t id, std::uint32_t flags, int x, int y) {
    return touch::TouchInput{x * 100 + 37, y * 100 + 99, id, flags, 0};
}

struct Ev {
    int slot, x, y, kind;
    bool primary;
    friend bool operator==(const Ev&, const Ev&) = default;
};

// Copies the queued events out in order, so that a whole batch can be compared at once.
std::vector<Ev> events(const app_touch_event& t) {
    std::vector<Ev> out;
    for (int i = 0; i < t.event_count(); ++i) {
        const app_contact_event& e = t.event(i);
        out.push_back(Ev{e.slot, e.x, e.y, e.kind, e.primary});
    }
    return out;
}

constexpr auto DOWN = touch::TOUCHEVENTF_DOWN, MOVE = touch::TOUCHEVENTF_MOVE, UP = touch::TOUCHEVENTF_UP,
               PRIMARY = touch::TOUCHEVENTF_PRIMARY;

TEST(TouchTracker, DownMoveUpInClientPixels) {
    app_touch_event t;
    touch::TouchInput a[] = {in(5, DOWN | PRIMARY, 110, 60)};
    // The last two arguments are the client area's origin on the screen: 110,60 less 100,50 gives
    // 10,10.
    EXPECT_EQ(t.take(a, 1, 0, 100, 50), 1);
    EXPECT_EQ(events(t), (std::vector<Ev>{{0, 10, 10, 1, true}}));
    EXPECT_EQ(t.primary_slot(), 0);
    touch::TouchInput b[] = {in(5, MOVE | PRIMARY, 120, 60), in(6, DOWN, 300, 300)};
    EXPECT_EQ(t.take(b, 2, 10, 100, 50), 1);
    EXPECT_EQ(events(t), (std::vector<Ev>{{0, 20, 10, 2, true}, {1, 200, 250, 1, false}}));
    EXPECT_EQ(t.input_count(), 2);
    touch::TouchInput c[] = {in(5, UP | PRIMARY, 121, 61), in(6, UP, 300, 300)};
    t.take(c, 2, 20, 100, 50);
    EXPECT_EQ(events(t), (std::vector<Ev>{{0, 21, 11, 3, true}, {1, 200, 250, 3, false}}));
    // The lift of the primary contact clears the primary slot, and an up frees its slot although
    // the event still names it.
    EXPECT_EQ(t.primary_slot(), -1);
    EXPECT_FALSE(t.slot_in_use(0));
}

TEST(TouchTracker, FifthFingerEvictsTheOldestFirst) {
    app_touch_event t;
    // Slots 0..3 heard at 100, 50, 50, 300: slots 1 and 2 tie as the oldest, the lower one gives way.
    for (std::uint32_t id = 0; id < 4; ++id) {
        touch::TouchInput d[] = {in(id, DOWN, int(id) * 10, 0)};
        t.take(d, 1, 0, 0, 0);
    }
    // The moves are sent oldest first, so that the ticks never run backwards: ids 1 and 2 at 50,
    // id 0 at 100, id 3 at 300.
    const std::uint32_t order[] = {1, 2, 0, 3};
    const platform::TickMs ticks[] = {50, 50, 100, 300};
    for (int i = 0; i < 4; ++i) {
        touch::TouchInput m[] = {in(order[i], MOVE, int(order[i]) * 10, 5)};
        t.take(m, 1, ticks[i], 0, 0);
    }
    touch::TouchInput fifth[] = {in(9, DOWN, 77, 77)};
    EXPECT_EQ(t.take(fifth, 1, 400, 0, 0), 1);
    // The evicted contact is reported at its last known place, 10,5, before the new finger's down
    // in the same slot, so a receiver can end the old stroke first.
    EXPECT_EQ(events(t), (std::vector<Ev>{{1, 10, 5, 4, false}, {1, 77, 77, 1, false}}));
}

TEST(TouchTracker, TableOfSingleInputs) {
    struct Case {
        const char* what;
        std::vector<touch::TouchInput> before;
        touch::TouchInput input;
        std::vector<Ev> expected;
    } cases[] = {
        {"a move without a slot is a down", {}, in(4, MOVE, 5, 5), {{0, 5, 5, 1, false}}},
        {"an up without a slot says nothing", {}, in(4, UP, 5, 5), {}},
        {"flags with no kind are ignored", {}, in(4, 0x10, 5, 5), {}},
        {"a second down of a held id releases its slot first",
         {in(4, DOWN, 1, 1)},
         in(4, DOWN, 9, 9),
         {{0, 1, 1, 4, false}, {0, 9, 9, 1, false}}},
    };
    for (const Case& c : cases) {
        app_touch_event t;
        // An empty vector may give a null pointer, which take() treats as a failed read, so the
        // call is left out.
        if (!c.before.empty()) t.take(c.before.data(), int(c.before.size()), 0, 0, 0);
        t.take(&c.input, 1, 1, 0, 0);
        EXPECT_EQ(events(t), c.expected) << c.what;
    }
}

TEST(TouchTracker, MoreThanFourInputsAreClamped) {
    app_touch_event t;
    std::vector<touch::TouchInput> five;
    for (std::uint32_t id = 0; id < 5; ++id) five.push_back(in(id, DOWN, int(id), 0));
    // One event per accepted input: ids 0 to 3 fill the four slots and id 4 is dropped.
    t.take(five.data(), 5, 0, 0, 0);
    EXPECT_EQ(t.input_count(), 4);
    EXPECT_EQ(t.event_count(), 4);
    // Four re-downs of held ids: each releases its slot (evicted) and takes it again.
    std::vector<touch::TouchInput> again;
    for (std::uint32_t id = 0; id < 4; ++id) again.push_back(in(id, DOWN, 1, 1));
    t.take(again.data(), 4, 1, 0, 0);
    // Two events for each of four inputs makes eight, so the event queue must have room for twice
    // the number of slots.
    EXPECT_EQ(t.event_count(), 8);
}

TEST(TouchTracker, HeldContactsLiftingWithAFifthFingerAllFreeTheirSlots) {
    app_touch_event t;
    std::vector<touch::TouchInput> four;
    for (std::uint32_t id = 1; id <= 4; ++id) four.push_back(in(id, DOWN, int(id), 0));
    t.take(four.data(), 4, 0, 0, 0);
    // A fifth finger comes down while the four move: it is one point too many and gets no slot.
    std::vector<touch::TouchInput> fifth;
    for (std::uint32_t id = 1; id <= 4; ++id) fifth.push_back(in(id, MOVE, int(id), 1));
    fifth.push_back(in(9, DOWN, 9, 1));
    t.take(fifth.data(), 5, 10, 0, 0);
    EXPECT_EQ(t.event_count(), 4);
    // All five lift in one change, the unheld one first: every held contact's release is seen.
    std::vector<touch::TouchInput> lift{in(9, UP, 9, 2)};
    for (std::uint32_t id = 1; id <= 4; ++id) lift.push_back(in(id, UP, int(id), 2));
    // Cutting this batch to its first four inputs would lose the up of id 4, which stands fifth,
    // and leave slot 3 held.
    t.take(lift.data(), 5, 20, 0, 0);
    EXPECT_EQ(events(t), (std::vector<Ev>{{0, 1, 2, APP_CONTACT_UP, false},
                                          {1, 2, 2, APP_CONTACT_UP, false},
                                          {2, 3, 2, APP_CONTACT_UP, false},
                                          {3, 4, 2, APP_CONTACT_UP, false}}));
    for (int slot = 0; slot < APP_CONTACT_SLOTS; ++slot) EXPECT_FALSE(t.slot_in_use(slot)) << slot;
    // Beyond the fourth input, new points still take no slot: the four-contact limit holds.
    std::vector<touch::TouchInput> six;
    for (std::uint32_t id = 20; id < 26; ++id) six.push_back(in(id, DOWN, int(id), 3));
    six.push_back(in(1, UP, 1, 3));  // a release of a contact without a slot says nothing
    t.take(six.data(), 7, 30, 0, 0);
    // Six downs give four events, so the fifth and sixth evict nobody; a lone fifth finger in a
    // batch of its own does evict.
    EXPECT_EQ(t.event_count(), 4);
    EXPECT_EQ(t.input_count(), 4);
}

TEST(TouchTracker, FourSecondsOfSilenceFreeEverySlot) {
    app_touch_event t;
    touch::TouchInput d[] = {in(1, DOWN | PRIMARY, 1, 1), in(2, DOWN, 2, 2)};
    t.take(d, 2, 1000, 0, 0);
    touch::TouchInput m[] = {in(2, MOVE, 3, 3)};
    t.take(m, 1, 5000, 0, 0);  // exactly 4000 ms: still remembered
    EXPECT_EQ(events(t), (std::vector<Ev>{{1, 3, 3, 2, false}}));
    touch::TouchInput late[] = {in(2, MOVE, 4, 4)};
    t.take(late, 1, 9001, 0, 0);  // 4001 ms: forgotten, so the move starts a new contact in slot 0
    // Id 2 held slot 1 until now. Its return in slot 0 shows that the silent id 1 lost its slot
    // too, and with it the primary mark.
    EXPECT_EQ(events(t), (std::vector<Ev>{{0, 4, 4, 1, false}}));
    EXPECT_EQ(t.primary_slot(), -1);
}

TEST(TouchTracker, ReadFailureAndDisabledTrackerQueueNothing) {
    app_touch_event t;
    // A null array stands for a failed read, even when the count says 2.
    EXPECT_EQ(t.take(nullptr, 2, 0, 0, 0), 0);
    t.enabled = false;
    touch::TouchInput d[] = {in(1, DOWN, 1, 1)};
    EXPECT_EQ(t.take(d, 1, 0, 0, 0), 0);
    EXPECT_EQ(t.event_count(), 0);
}

TEST(PenTracker, DownMoveUpAndTheRules) {
    trel_event p;
    // Packs a pen message as the window receives it: x above y in the first word, pen index above
    // status in the second. Status 3 is a touching pen and 0 a lifted one.
    auto msg = [&](int x, int y, int pen, int status, platform::TickMs at) {
        return p.take((std::uintptr_t(x) << 16) | std::uintptr_t(y), (std::intptr_t(pen) << 16) | status, at);
    };
    EXPECT_EQ(msg(100, 200, 1, 3, 0), 1);
    EXPECT_EQ(p.current().kind, APP_CONTACT_DOWN);
    // A pen's slot is its own index, unlike a finger's, which is the one it was given on arrival.
    EXPECT_EQ(p.current().slot, 1);
    EXPECT_EQ(p.current().x, 100);
    EXPECT_EQ(p.current().y, 200);
    EXPECT_EQ(p.first_pen(), 1);
    EXPECT_EQ(msg(110, 200, 1, 3, 10), 1);
    EXPECT_EQ(p.current().kind, APP_CONTACT_MOVE);
    EXPECT_EQ(msg(110, 200, 1, 0, 20), 1);
    EXPECT_EQ(p.current().kind, APP_CONTACT_UP);
    EXPECT_EQ(msg(120, 200, 1, 3, 30), 1);  // touching again after an up: a new down
    EXPECT_EQ(p.current().kind, APP_CONTACT_DOWN);
    EXPECT_EQ(msg(1, 1, 4, 3, 40), 0);  // pen index 4: nothing
    // The rejected message also leaves no current event, so the earlier down cannot be read a
    // second time.
    EXPECT_FALSE(p.valid());
    // 4041 lies 4011 ms after pen 1's last message and 4001 ms after the rejected one, beyond the
    // limit by either count.
    EXPECT_EQ(msg(121, 200, 1, 3, 4041), 1);  // after more than four seconds: forgotten, a down
    EXPECT_EQ(p.current().kind, APP_CONTACT_DOWN);
    p.enabled = false;
    // Pen 0 touching would otherwise be a valid down, so the 0 comes from the switch alone.
    EXPECT_EQ(msg(1, 1, 0, 3, 4050), 0);
}

}  // namespace
