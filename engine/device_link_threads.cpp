#include <chrono>
#include <thread>

#include "engine/debug_log.h"
#include "engine/device_link.h"

namespace {

constexpr int PARSE_IDLE_WAIT_MS = 1;
constexpr int READ_RETRY_SLEEP_MS = 1;
constexpr int NO_ROOM_POLL_LIMIT = 3;

void sleep_real_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

CDeviceLink::~CDeviceLink() {
    // Too late for the overrides of a derived class, which stops the threads itself; this only makes sure
    // no thread outlives the members it uses.
    StopProcessDataThread();
    StopProcessData();
}

void CDeviceLink::RefreshParams() {
    const DeviceProfileValues& v = m_profile.values();
    LinkParams p;
    p.width = v.device_width;
    p.height = v.device_height;
    p.release_timeout_ms = static_cast<std::uint32_t>(std::max(0, v.release_timeout_ms));
    p.double_tap_ms = static_cast<std::uint32_t>(std::max(0, v.double_tap_ms));
    p.match_distance = v.match_distance;
    p.debug_print = v.debug_print == 1;
    p.parse_switch = v.parse_switch;
    p.product_id = m_profile.product_id();
    for (std::size_t k = 0; k < p.lens.size(); ++k) p.lens[k] = v.lens1[k];
    p.lens_centre_x = static_cast<float>(v.lens_centre_x);
    p.lens_centre_y = static_cast<float>(v.lens_centre_y);
    m_params = p;
}

void CDeviceLink::SetNotifyWindow(platform::MessageLoop* loop, platform::WindowId window) {
    m_notifyLoop.store(loop);
    m_notifyWindow.store(window);
}

void CDeviceLink::post_device_lost() {
    platform::MessageLoop* loop = m_notifyLoop.load();
    if (loop) loop->post(m_notifyWindow.load(), WM_DEVICE_LOST, 0, 0);
}

int CDeviceLink::AttachPort(CHidPort* port) {
    DetachPort();
    m_port = port;
    return 1;
}

int CDeviceLink::DetachPort() {
    if (m_processThread.exists()) {
        m_runProcessData.store(false);
        if (!m_processThread.wait_for_end(DETACH_WAIT_MS)) DebugLog("Close ProcessData Time out!!!");
        m_processThread.join();
    }
    // The reading threads use the port too: they never outlive it.
    if (stream_threads_running()) StopProcessData();
    m_port = nullptr;
    return 1;
}

int CDeviceLink::StartProcessData() {
    if (!m_port || !m_port->IsOpen() || stream_threads_running()) {
        if (!stream_threads_running()) m_port = nullptr;
        return 0;
    }
    RefreshParams();
    m_readerLost.store(false);
    m_runReadData.store(true);
    if (!m_readThread.start([this] { ReadDataLoop(); })) {
        m_runReadData.store(false);
        m_port = nullptr;
        return 0;
    }
    m_runParseData.store(true);
    if (!m_parseThread.start([this] { ParseDataLoop(); })) {
        m_runParseData.store(false);
        StopProcessData();
        m_port = nullptr;
        return 0;
    }
    return 1;
}

int CDeviceLink::StartProcessDataThread() {
    if (!m_port || !m_port->IsOpen() || m_processThread.exists()) {
        if (!m_processThread.exists()) m_port = nullptr;
        return 0;
    }
    RefreshParams();
    m_runProcessData.store(true);
    if (!m_processThread.start([this] { ProcessDataLoop(); })) {
        m_runProcessData.store(false);
        m_port = nullptr;
        return 0;
    }
    return 1;
}

int CDeviceLink::StopProcessData() {
    if (m_readThread.exists()) {
        m_runReadData.store(false);
        if (!m_readThread.wait_for_end(STOP_WAIT_MS)) {
            // Reads are bounded, so this only happens when the device hangs a read; the report request
            // makes a device answer it.
            StopReporting();
            DebugLog("Close ReadData Time out!!!");
            if (!m_readThread.wait_for_end(STOP_WAIT_MS)) DebugLog("Close ReadData Time out!!!");
        }
        m_readThread.join();
    }
    if (m_parseThread.exists()) {
        m_runParseData.store(false);
        m_ring.wake();
        m_parseThread.join();
    }
    m_ring.clear();
    return 1;
}

int CDeviceLink::StopProcessDataThread() {
    if (!m_processThread.exists()) return 1;
    m_runProcessData.store(false);
    if (!m_processThread.wait_for_end(STOP_WAIT_MS)) DebugLog("Close ProcessData Time out!!!");
    m_processThread.join();
    m_ring.clear();
    return 1;
}

// ---- stream devices

int CDeviceLink::ReadDataStep() {
    if (!m_port) return -1;
    if (m_ring.free_bytes() <= FRAMELENGTH - 1) return 0;
    Frame frame{};
    ReadOutcome outcome = ReadOutcome::Error;
    const int n =
        m_port->Read(static_cast<int>(FRAMELENGTH), frame.data(), READ_SLICE_MS, TimeoutLog::Quiet, &outcome);
    if (outcome == ReadOutcome::Error) return -1;
    if (n <= 0) return 0;
    if (n < static_cast<int>(FRAMELENGTH) || !IsPointFrame(frame.data())) {
        DebugLogBytes("ReadData is inValid:", frame);
        return n;
    }
    if (!m_ring.append(frame.data())) return 0;
    on_frame_stored(frame.data());
    return n;
}

void CDeviceLink::ReadDataLoop() {
    while (m_runReadData.load()) {
        const int r = ReadDataStep();
        if (r < 0) {
            // The device is gone (or the port refuses I/O): the parser ends the contacts and says so.
            m_readerLost.store(true);
            m_ring.wake();
            return;
        }
        if (r == 0) sleep_real_ms(READ_RETRY_SLEEP_MS);
    }
}

int CDeviceLink::parse_buffer(std::vector<std::uint8_t>& pending, bool multi) {
    std::size_t consumed = 0;
    const int found = multi ? ParseMultiPen(pending.data(), pending.size(), consumed)
                            : ParseSinglePen(pending.data(), pending.size(), consumed);
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(consumed));
    return found;
}

void CDeviceLink::ParseDataLoop() {
    std::vector<std::uint8_t> pending;
    pending.reserve(MAX_BUFFER_SIZE + FRAMELENGTH);
    while (m_runParseData.load()) {
        m_ring.take(pending);
        const bool multi = m_multiPen.load() && m_params.parse_switch != 1;
        const int found = parse_buffer(pending, multi);
        if (found > 0) continue;
        if (m_readerLost.load() && m_ring.unread() == 0) {
            ReleaseAllContacts();
            post_device_lost();
            return;
        }
        m_ring.wait_for_data(PARSE_IDLE_WAIT_MS);
    }
}

// ---- polled devices

int CDeviceLink::PollPoint() {
    if (!m_port) return -1;
    if (m_params.product_id != UNPOLLED_PRODUCT_ID) {
        Frame poll{};
        if (!BuildReportFrame(poll.data()) || !m_port->WriteOverlapped(poll.data())) return -1;
    }
    if (m_ring.free_bytes() < FRAMELENGTH) return 0;
    Frame frame{};
    const int n = m_port->Read(static_cast<int>(FRAMELENGTH), frame.data(), POLL_READ_TIMEOUT_MS);
    if (n <= 0) {
        DebugLog("Read Data Time Out!!!");
        return -1;
    }
    if (n >= static_cast<int>(FRAMELENGTH) && IsPointFrame(frame.data())) {
        m_ring.append(frame.data());
        on_frame_stored(frame.data());
    } else {
        DebugLogBytes("ReadData is inValid:", frame);
    }
    return n;
}

void CDeviceLink::ProcessDataLoop() {
    std::vector<std::uint8_t> pending;
    pending.reserve(MAX_BUFFER_SIZE + FRAMELENGTH);
    while (m_runProcessData.load()) {
        const int r = PollPoint();
        if (r > 0) {
            m_ring.take(pending);
            parse_buffer(pending, false);
            continue;
        }
        if (r == 0 && ++m_noRoomPolls <= NO_ROOM_POLL_LIMIT) continue;
        if (r == 0) m_noRoomPolls = 0;
        m_ring.take(pending);
        parse_buffer(pending, false);
        break;
    }
    if (m_runProcessData.load()) {
        // Ended on its own: the device stopped answering. Contacts end before anyone is told.
        ReleaseAllContacts();
        post_device_lost();
    }
}
