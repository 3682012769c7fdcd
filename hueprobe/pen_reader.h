#pragma once
// The reading: finds and opens the pen device, then runs a reading and a parsing thread that take turns
// through one auto-reset event. The reader moves one report from the device into the frame buffer per
// turn, the parser one report from the buffer into the pen tracker, which posts WM_HPR_PEN_DATA.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "hueprobe/auto_reset_event.h"
#include "hueprobe/frame_buffer.h"
#include "hueprobe/pen_tracker.h"
#include "platform/hid.h"
#include "platform/message.h"

namespace hueprobe {

enum class ThreadRole : std::uint8_t { Reader, Parser };

struct Environment {
    platform::HidBackend* hid = nullptr;
    std::function<ScreenExtent()> screen;
    // Asked before each thread is made; false makes that start fail (for tests of a partial start).
    std::function<bool(ThreadRole)> may_start_thread;
};

Environment default_environment();

// A wait on the turn never blocks longer than this, so both threads see a stop request promptly.
constexpr int TURN_WAIT_MS = 100;
// One device read waits at most this long; a stop cancels it sooner.
constexpr int READ_WAIT_MS = 100;

// Results of HPRStartReadData.
constexpr int START_NO_DEVICE = -1;
constexpr int START_NO_THREAD = 0;
constexpr int START_READING = 1;

class PenReader {
public:
    explicit PenReader(Environment env) : m_env(std::move(env)) {}
    ~PenReader() { StopReadData(); }

    // Whether a pen device is listed; remembers its product id.
    bool FindPenDevice();
    int StartReadData(platform::MessageLoop* loop, platform::WindowId window);
    void StopReadData();

    // Takes effect for the next start; a reading in progress is stopped first.
    void set_environment(Environment env) {
        StopReadData();
        m_env = std::move(env);
    }

    // Whether either thread is still in its loop (they leave on their own when the device is lost).
    bool reading() const { return m_read_data || m_parse_data; }
    bool running() const { return m_reader.joinable() || m_parser.joinable(); }
    const PenTracker& tracker() const { return m_tracker; }

private:
    enum class ReadResult : std::uint8_t { Report, Nothing, Lost };

    bool OpenPenDevice(std::uint16_t product_id);
    ReadResult ReadReport(std::span<std::uint8_t> out);
    void read_loop();
    void parse_loop();
    void read_step();
    void parse_step();
    void post(std::uintptr_t wparam, std::intptr_t lparam);
    bool start_thread(std::thread& thread, ThreadRole role, void (PenReader::*loop)());

    Environment m_env;
    std::uint16_t m_product_id = 0;
    std::unique_ptr<platform::HidDevice> m_device;
    platform::MessageLoop* m_loop = nullptr;
    platform::WindowId m_window = platform::NO_WINDOW;
    std::unique_ptr<AutoResetEvent> m_step;
    std::atomic<bool> m_read_data{false};
    std::atomic<bool> m_parse_data{false};
    FrameBuffer m_buffer;
    PenTracker m_tracker{[this](std::uintptr_t w, std::intptr_t l) { post(w, l); }};
    std::thread m_reader;
    std::thread m_parser;
};

}  // namespace hueprobe
