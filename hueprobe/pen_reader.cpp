#include "hueprobe/pen_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>

#include "hueprobe/debug_print.h"
#include "hueprobe/hueprobe.h"
#include "platform/uinput/root_screen.h"

namespace hueprobe {
namespace {

constexpr std::size_t READ_BUFFER_BYTES = 1024;

// The pen device is the vendor's interface with 26-byte input reports; the touch device of the same
// vendor has other lengths.
bool is_pen_device(const platform::HidDeviceInfo& d) {
    return d.vendor_id == PEN_VENDOR_ID && d.caps.input_report_length == PEN_REPORT_BYTES;
}

}  // namespace

Environment default_environment() {
    Environment env;
    env.hid = &platform::hidapi_backend();
    env.screen = [] {
        const platform::ScreenSize s = platform::RootScreen::instance().size();
        return ScreenExtent{s.width, s.height};
    };
    return env;
}

bool PenReader::FindPenDevice() {
    if (!m_env.hid) return false;
    const std::vector<platform::HidDeviceInfo> list = m_env.hid->enumerate(0, 0);
    if (list.empty()) return false;
    DebugPrint("Device Number:%d", static_cast<int>(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!is_pen_device(list[i])) continue;
        m_product_id = list[i].product_id;
        DebugPrint("The index of device%d in the device list is:%d\r\n", m_product_id, static_cast<int>(i));
        return true;
    }
    DebugPrint("No Device VID:0x2300");
    return false;
}

bool PenReader::OpenPenDevice(std::uint16_t product_id) {
    const std::vector<platform::HidDeviceInfo> list = m_env.hid->enumerate(0, 0);
    if (list.empty()) {
        DebugPrint("No Device\n");
        return false;
    }
    for (const platform::HidDeviceInfo& d : list) {
        if (d.product_id != product_id || !is_pen_device(d)) continue;
        m_device = m_env.hid->open(d.path);
        if (m_device)
            DebugPrint("Open Device %d Succeed\n", product_id);
        else
            DebugPrint("Open Device %d Failed!\r\nPlease Check the Device!\n", product_id);
        return m_device != nullptr;
    }
    DebugPrint("No Device PID:%d\n", product_id);
    return false;
}

int PenReader::StartReadData(platform::MessageLoop* loop, platform::WindowId window) {
    if (running()) StopReadData();
    m_buffer.clear();
    m_tracker.restart();
    if (!loop || window == platform::NO_WINDOW) return START_NO_DEVICE;
    if (!FindPenDevice() || !OpenPenDevice(m_product_id)) return START_NO_DEVICE;
    m_step = std::make_unique<AutoResetEvent>(true);
    m_loop = loop;
    m_window = window;
    DebugPrint("Start Read and Parse Data Thread\n");
    // The screen query and the debug output (just used) keep state of their own, made on first use. It
    // is made here, before the threads, so that a stop arranged after this start runs before it goes.
    if (m_env.screen) m_env.screen();
    m_read_data = true;
    if (!start_thread(m_reader, ThreadRole::Reader, &PenReader::read_loop)) {
        StopReadData();
        return START_NO_THREAD;
    }
    m_parse_data = true;
    if (!start_thread(m_parser, ThreadRole::Parser, &PenReader::parse_loop)) {
        // A reader alone would fill the buffer for nobody: stop it as well.
        StopReadData();
        return START_NO_THREAD;
    }
    return START_READING;
}

bool PenReader::start_thread(std::thread& thread, ThreadRole role, void (PenReader::*loop)()) {
    if (m_env.may_start_thread && !m_env.may_start_thread(role)) return false;
    try {
        thread = std::thread(loop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void PenReader::StopReadData() {
    const bool had_threads = running();
    if (had_threads || m_device) DebugPrint("Stop Read and Parse Data Thread\n");
    m_read_data = false;
    m_parse_data = false;
    // A read in progress ends at once, so both threads leave within one turn wait.
    if (m_device) m_device->cancel();
    if (m_reader.joinable()) {
        m_reader.join();
        DebugPrint("Close ReadData WAIT_OBJECT_0!!!");
    }
    if (m_parser.joinable()) {
        m_parser.join();
        DebugPrint("Close ParseData WAIT_OBJECT_0!!!");
    }
    m_device.reset();
    m_step.reset();
    m_loop = nullptr;
    m_window = platform::NO_WINDOW;
}

PenReader::ReadResult PenReader::ReadReport(std::span<std::uint8_t> out) {
    std::uint8_t local[READ_BUFFER_BYTES];
    const std::size_t want = m_device->caps().input_report_length;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int n = m_device->read(local, READ_WAIT_MS);
        if (n == platform::HID_READ_ERROR) return ReadResult::Lost;
        if (n > 0 && static_cast<std::size_t>(n) == want && want == out.size()) {
            std::copy_n(local, out.size(), out.begin());
            return ReadResult::Report;
        }
        if (attempt == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ReadResult::Nothing;
}

void PenReader::read_step() {
    if (!m_buffer.has_room()) {
        DebugPrint("MAX_BUFFER_SIZE-m_nDataEnd < FRAMELENGTH !!!");
        return;
    }
    PenReport report;
    switch (ReadReport(report)) {
        case ReadResult::Report:
            break;
        case ReadResult::Nothing:
            return;
        case ReadResult::Lost:
            // A stop cancels the read; anything else means the device went away.
            if (m_read_data) DebugPrint("Read Data: the device is gone");
            m_read_data = false;
            return;
    }
    if (pen_report_valid(report)) {
        m_buffer.append(report);
        return;
    }
    // Only valid reports are kept; an invalid one is shown and dropped.
    std::string line;
    char field[8];
    for (std::uint8_t b : report) {
        std::snprintf(field, sizeof field, "%02x ", b);
        line += field;
    }
    DebugPrint("%s\n", line.c_str());
}

void PenReader::parse_step() {
    // Every report waiting is parsed, not only the first: the reader can take several turns in a row
    // (while the parser is not yet waiting), and each of its idle turns lasts a read time-out, so
    // one report per turn would let a backlog lag behind the pens.
    while (const std::optional<PenReport> report = m_buffer.next_report()) {
        const ScreenExtent screen = m_env.screen ? m_env.screen() : ScreenExtent{};
        m_tracker.OnPenPoint(pen_record(*report, 0), screen);
        m_tracker.OnPenPoint(pen_record(*report, 1), screen);
    }
}

void PenReader::read_loop() {
    while (m_read_data) {
        if (!m_step->wait(TURN_WAIT_MS)) continue;
        read_step();
        m_step->set();
    }
    m_step->set();
}

void PenReader::parse_loop() {
    while (m_parse_data) {
        if (!m_step->wait(TURN_WAIT_MS)) continue;
        parse_step();
        // With the reader gone (device lost) and nothing left to parse, there is no more work.
        if (!m_read_data && m_buffer.unread() < PEN_REPORT_BYTES) m_parse_data = false;
        m_step->set();
    }
    m_step->set();
}

void PenReader::post(std::uintptr_t wparam, std::intptr_t lparam) {
    // Posted, not sent: the parser never waits on the window's thread, which may itself be waiting in
    // StopReadData. The order of the pens' messages is kept.
    if (m_loop) m_loop->post(m_window, WM_HPR_PEN_DATA, wparam, lparam);
}

}  // namespace hueprobe
