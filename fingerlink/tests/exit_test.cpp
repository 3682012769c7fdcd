// A caller that ends by exit() while another of its threads still sends through the library: that
// thread goes on using the handle table, the environment, the screen query and the debug output while
// the static destructors run, so none of them may be torn down.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "fake_virtual_device.h"
#include "fingerlink/environment.h"
#include "fingerlink/fingerlink.h"
#include "platform/tests/exit_child.h"

namespace {

// Runs in a fresh child process: nothing of the library or the debug output exists yet.
[[noreturn]] void send_then_end(const std::string& log_path) {
    // The log file makes the debug output hold state of its own (an open file) that exit would close.
    setenv("QB_DEBUG_LOG", log_path.c_str(), 1);
    // The caller's own objects outlive everything, as a real caller's device would.
    static auto* backend = new fl_test::FakeBackend;
    backend->add("hid:vmt0", 0xAAAA, 0xBBBB);
    // The real screen query (the X root window, when there is a display), a fake device.
    fingerlink::Environment env = fingerlink::default_environment();
    env.hid = backend;
    fingerlink::replace_environment(std::make_shared<const fingerlink::Environment>(env));
    VmtHandle handle = VmtHidOpen();
    if (!handle) std::_Exit(2);
    static std::atomic<int> sends{0};
    std::thread([handle] {
        for (;;) {
            const TouchContact c{7, 0, VmtHidScreen2DeviceX(100), VmtHidScreen2DeviceY(100), 3, 4};
            VmtHidSendTouch(handle, &c, 1);
            VMTPrintfA("sent %d\n", sends.fetch_add(1));
        }
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sends.load() < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (sends.load() < 200) std::_Exit(3);
    std::exit(0);  // as a return from main, the sender still running
}

TEST(FingerlinkAtExit, ExitWhileAnotherThreadSendsLeavesTheLibraryWorking) {
    const std::string log_path = ::testing::TempDir() + "fingerlink_exit_test.log";
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        test_support::expect_clean_exit(send_then_end, log_path,
                                        "2: no handle, 3: nothing sent, others: a sanitizer report");
    }
    std::remove(log_path.c_str());
}

}  // namespace
