#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inkmere/inkmere_app.h"
#include "inkmere/instance_options.h"
#include "platform/whiteboard/wb_platform.h"
#include "toolkit/shell/app_shell.h"

namespace {

// A running program, or none, behind the channel. A close it agrees to takes its window away.
struct FakeChannel : instance_channel {
    bool running = false;
    bool agrees_to_close = true;
    std::vector<std::string> sent;
    bool find() override { return running; }
    void send(std::uint32_t msg, std::uintptr_t wparam) override {
        sent.push_back(std::to_string(msg) + ":" + std::to_string(wparam));
        if (msg == platform::wb::WM_CLOSE && agrees_to_close) running = false;
    }
};

const std::string CLOSE = "16:1";
const std::string WHITE = "1127:1";
const std::string SCREEN = "1127:0";

struct Case {
    const char* text;
    bool running;
    bool agrees_to_close;
    int result;
    int mode;  // -1: left alone
    std::vector<std::string> sent;
};

}  // namespace

TEST(InkmereOptions, DecisionTableOverEveryOptionCombination) {
    const Case cases[] = {
        // No options.
        {"", false, true, 1, -1, {}},
        {"", true, true, 1, -1, {}},
        {"C:\\lesson.kqb", true, true, 1, -1, {}},
        // One option.
        {"-close", false, true, 0, -1, {}},
        {"-close", true, true, 0, -1, {CLOSE}},
        {"-close", true, false, 0, -1, {CLOSE}},
        {"-white", false, true, 1, 1, {}},
        {"-white", true, true, 0, 1, {WHITE}},
        {"-screen", false, true, 1, 0, {}},
        {"-screen", true, true, 0, 0, {SCREEN}},
        // Two options.
        {"-close -white", false, true, 1, 1, {}},
        {"-close -white", true, true, 1, 1, {CLOSE}},          // closed: a new white board starts
        {"-close -white", true, false, 0, 1, {CLOSE, WHITE}},  // refused: the running one takes it
        {"-close -screen", true, true, 1, 0, {CLOSE}},
        {"-close -screen", true, false, 0, 0, {CLOSE, SCREEN}},
        {"-white -screen", false, true, 1, 0, {}},
        {"-white -screen", true, true, 0, 0, {WHITE, SCREEN}},
        {"-screen -white", true, true, 0, 0, {WHITE, SCREEN}},  // the order is fixed, not the text's
        // All three.
        {"-close -white -screen", false, true, 1, 0, {}},
        {"-close -white -screen", true, true, 1, 0, {CLOSE}},
        {"-close -white -screen", true, false, 0, 0, {CLOSE, WHITE, SCREEN}},
        // Found anywhere in the text.
        {"x-whiteboard", true, true, 0, 1, {WHITE}},
        {"/start-screen-close/", false, true, 1, 0, {}},
        {"-CLOSE -White", true, true, 1, -1, {}},  // the search is case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" running " + std::to_string(c.running) + " agrees " +
                     std::to_string(c.agrees_to_close));
        FakeChannel channel;
        channel.running = c.running;
        channel.agrees_to_close = c.agrees_to_close;
        int mode = -1;
        EXPECT_EQ(instance_parse_options(channel, c.text, &mode), c.result);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(channel.sent, c.sent);
    }
}

TEST(InkmereOptions, StepsAloneAndWithoutAModeRecord) {
    FakeChannel channel;
    channel.running = true;
    instance_close(channel);
    EXPECT_EQ(channel.sent, std::vector<std::string>{CLOSE});
    EXPECT_FALSE(channel.running);
    EXPECT_EQ(instance_set_white(channel, nullptr), 1);
    EXPECT_EQ(instance_set_screen(channel, nullptr), 1);
    EXPECT_EQ(instance_parse_options(channel, "-white", nullptr), 1);
    EXPECT_EQ(channel.sent.size(), 1u);
    EXPECT_EQ(WM_BOARD_SETMODE, 1127u);
}

TEST(InkmereUndoBudget, FromThePhysicalMemory) {
    constexpr std::uint64_t MB = 1048576;
    const struct {
        std::uint64_t bytes;
        int total;
    } cases[] = {
        {0, 4},
        {128 * MB, 4},
        {256 * MB, 4},
        {257 * MB, 4},
        {319 * MB + 900000, 5},  // 319.86 MB counts as 320
        {319 * MB + 700000, 4},  // 319.67 MB does not
        {320 * MB, 5},
        {384 * MB, 6},
        {8192 * MB, 6},
        {~std::uint64_t{0}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const undo_budget b = inkmere_undo_budget(c.bytes);
        EXPECT_EQ(b.total_limit, c.total);
        EXPECT_EQ(b.capacity, 3);
    }
}
