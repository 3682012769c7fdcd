// A program that ends while the reader is still reading, without stopping it: the reading threads must
// be stopped and joined before the process's screen and debug-output state go away.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hueprobe/exports_internal.h"
#include "hueprobe/hueprobe.h"
#include "hueprobe/hueprobe_window.h"
#include "platform/message.h"
#include "platform/tests/exit_child.h"
#include "tools/simpen/sim_pen_device.h"

using namespace hueprobe;

namespace {

class DropAll final : public platform::MessageHandler {
public:
    void on_message(const platform::Message&) override {}
};

// Runs in a fresh child process: nothing of the library or the debug output exists yet.
[[noreturn]] void read_then_end(const std::string& log_path) {
    // The log file makes the debug output hold state of its own (an open file) that exit tears down.
    setenv("QB_DEBUG_LOG", log_path.c_str(), 1);
    // The program's own objects are made before the reader, as a real caller's would be, so they
    // outlive it; only the library's ordering is under test.
    static auto device = std::make_shared<sim::SimPenDevice>();
    static sim::SimPenBackend backend{device};
    static platform::ManualClock clock;
    static platform::ManualMessageLoop loop{clock};
    static DropAll window;
    static HueProbeWindow target{&loop, loop.add_window(window)};
    // Enough work that both threads are busy when the program ends: moving pens (each report asks the
    // screen size) and garbage the reader thread prints.
    for (int i = 0; i < 4000; ++i) {
        device->push(sim::pen_report({3, static_cast<std::uint16_t>(i % 1280), 300}, {}));
        if (i % 8 == 0) device->push_raw(std::vector<std::uint8_t>(26, 0xAB));
    }
    Environment env = default_environment();  // the real screen size
    env.hid = &backend;
    {
        std::lock_guard lock(api_mutex());
        process_reader().set_environment(env);
    }
    if (HPRStartReadData(&target) != 1) std::_Exit(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device->reads() < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (device->reads() < 200) std::_Exit(3);
    std::exit(0);  // as a return from main: no HPRStopReadData
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ReaderAtExit, EndingWhileReadingStopsAndJoinsTheThreadsWhileTheDebugOutputStillWorks) {
    const std::string log_path = ::testing::TempDir() + "hueprobe_exit_test.log";
    test_support::expect_clean_exit(read_then_end, log_path,
                                    "2: no start, 3: nothing read, others: a sanitizer report");
    ASSERT_FALSE(HasFatalFailure());

    const std::string log = read_file(log_path);
    EXPECT_NE(log.find("Start Read and Parse Data Thread"), std::string::npos);
    EXPECT_NE(log.find("ab ab ab"), std::string::npos);
    // The stop at exit was written, and nothing after the parser was joined.
    const std::size_t stop = log.find("Stop Read and Parse Data Thread");
    ASSERT_NE(stop, std::string::npos) << log.substr(log.size() > 400 ? log.size() - 400 : 0);
    EXPECT_NE(log.find("Close ReadData WAIT_OBJECT_0!!!", stop), std::string::npos);
    const std::string last = "Close ParseData WAIT_OBJECT_0!!!\n";
    ASSERT_GE(log.size(), last.size());
    EXPECT_EQ(log.substr(log.size() - last.size()), last);
    std::remove(log_path.c_str());
}

}  // namespace
