// A program that ends by exit() while the link's threads still read and log (the device program does
// when Qt loses the X display): the threads go on using the debug output and the clock while the
// static destructors run, so those must never be torn down.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "engine/device_link.h"
#include "platform/tests/exit_child.h"
#include "tools/simdevice/sim_touch_device.h"

namespace {

class QuietLink final : public CDeviceLink {
public:
    using CDeviceLink::CDeviceLink;
    int Open() override { return 0; }
    void OnSinglePoint(float, float, int) override {}
    void OnMultiPoint(float, float, int, int) override {}
};

// Runs in a fresh child process: nothing of the debug output or the clock exists yet.
[[noreturn]] void read_then_end(const std::string& log_path) {
    // The log file makes the debug output hold state of its own (an open file) that exit would close.
    setenv("QB_DEBUG_LOG", log_path.c_str(), 1);
    auto device = std::make_shared<sim::SimTouchDevice>();
    // Like the device program's objects on that path, these are never destroyed: only the platform
    // state the threads share is under test.
    static auto* backend = new sim::SimHidBackend(device);
    static auto* profile = new CDeviceProfile(std::filesystem::path("/nonexistent"));
    static auto* cmos = new CCmosFile(std::filesystem::path("/nonexistent"));
    static auto* port = new CHidPort(*backend, *profile, *cmos);
    if (port->Open() != 1) std::_Exit(2);
    static auto* link = new QuietLink(*profile, *cmos);
    link->AttachPort(port);
    // Garbage keeps the reader logging through the whole exit.
    for (int i = 0; i < 200000; ++i) device->push_raw(std::vector<std::uint8_t>(5, 0xAB));
    if (link->StartProcessData() != 1) std::_Exit(3);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::ifstream in(log_path);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().find("ReadData is inValid:") != std::string::npos) break;
        if (std::chrono::steady_clock::now() > deadline) std::_Exit(4);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::exit(0);
}

TEST(LinkAtExit, ExitWhileTheThreadsLogLeavesTheDebugOutputAndClockWorking) {
    const std::string log_path = ::testing::TempDir() + "link_exit_test.log";
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        test_support::expect_clean_exit(
            read_then_end, log_path,
            "2: no port, 3: no start, 4: nothing logged, others: a sanitizer report");
    }
    std::remove(log_path.c_str());
}

}  // namespace
