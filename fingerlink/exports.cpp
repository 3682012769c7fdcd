// The library's entry points. Each builds its bytes with report_build and hands them to the device of
// an open handle; the device is the virtual HID device when one is installed, else the uinput stand-in.

#include <climits>
#include <span>
#include <string>

#include "fingerlink/environment.h"
#include "fingerlink/fingerlink.h"
#include "fingerlink/handle_table.h"
#include "fingerlink/report_build.h"
#include "platform/debug_log.h"
#include "platform/uinput/virtual_touch_report.h"

namespace fingerlink {
namespace {

// Caller-built reports longer than this are refused; no HID report comes near it.
constexpr unsigned long PASS_THROUGH_MAX_BYTES = 4096;

// The first virtual device that opens, announced by its path. One that fails to open does not match.
std::unique_ptr<platform::HidDevice> open_virtual_device(const Environment& env) {
    if (!env.hid) return nullptr;
    for (const platform::HidDeviceInfo& info :
         env.hid->enumerate(platform::VIRTUAL_TOUCH_VENDOR_ID, platform::VIRTUAL_TOUCH_PRODUCT_ID)) {
        if (info.vendor_id != platform::VIRTUAL_TOUCH_VENDOR_ID ||
            info.product_id != platform::VIRTUAL_TOUCH_PRODUCT_ID)
            continue;
        auto device = env.hid->open(info.path);
        if (!device) continue;
        VMTPrintfA("vmthid %s\n", info.path.c_str());
        return device;
    }
    return nullptr;
}

int send_touch(VmtHandle handle, const TouchContact* contacts, int count,
               Report (*build)(const TouchContact*, int)) {
    if (!contacts_acceptable(contacts, count)) {
        VMTPrintfA("VmtHidSendTouch Count > VMT_MAX_COUNT\n");
        return 0;
    }
    const auto device = HandleTable::instance().find(handle);
    if (!device) return 0;
    const Report report = build(contacts, count);
    return device->write(report) == static_cast<int>(report.size()) ? 1 : 0;
}

std::uint16_t to_device_x(int x) {
    return screen_to_device(x, environment()->screen_size().width);
}
std::uint16_t to_device_y(int y) {
    return screen_to_device(y, environment()->screen_size().height);
}

std::span<const std::uint8_t> caller_bytes(const void* buffer, unsigned long length) {
    if (!buffer || length == 0 || length > PASS_THROUGH_MAX_BYTES) return {};
    return {static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(length)};
}

}  // namespace
}  // namespace fingerlink

using namespace fingerlink;

extern "C" {

FINGERLINK_API int IsVmtHidPresent(void) {
    const auto env = environment();
    if (open_virtual_device(*env)) return 1;  // closed again at once
    return env->standin_available && env->standin_available() ? 1 : 0;
}

FINGERLINK_API VmtHandle VmtHidOpen(void) {
    const auto env = environment();
    auto device = open_virtual_device(*env);
    if (!device && env->open_standin) {
        device = env->open_standin();
        if (device) VMTPrintfA("vmthid %s\n", "uinput");
    }
    return device ? HandleTable::instance().add(std::move(device)) : nullptr;
}

FINGERLINK_API void VmtHidClose(VmtHandle handle) {
    if (handle == nullptr || handle == VMT_INVALID_HANDLE) return;
    HandleTable::instance().remove(handle);
}

FINGERLINK_API uint16_t VmtHidScreen2DeviceX(int x) {
    return to_device_x(x);
}
FINGERLINK_API uint16_t VmtHidScreen2DeviceX2(int x) {
    return to_device_x(x);
}
FINGERLINK_API uint16_t VmtHidScreen2DeviceY(int y) {
    return to_device_y(y);
}
FINGERLINK_API uint16_t VmtHidScreen2DeviceY2(int y) {
    return to_device_y(y);
}

FINGERLINK_API int VmtHidSendMouse(VmtHandle handle, const MouseRecord* mouse) {
    if (!mouse) {
        VMTPrintfA("VmtHidSendMouse mouse == NULL\n");
        return 0;
    }
    const auto device = HandleTable::instance().find(handle);
    if (!device) return 0;
    return device->set_output_report(build_mouse(*mouse)) ? 1 : 0;
}

FINGERLINK_API int VmtHidSendTouch(VmtHandle handle, const TouchContact* contacts, int count) {
    return send_touch(handle, contacts, count, build_touch);
}

FINGERLINK_API int VmtHidSendTouch2(VmtHandle handle, const TouchContact* contacts, int count) {
    return send_touch(handle, contacts, count, build_short_touch);
}

FINGERLINK_API unsigned char VmtHidSetOutputReport(VmtHandle handle, const void* buffer,
                                                   unsigned long length) {
    const auto bytes = caller_bytes(buffer, length);
    if (bytes.empty()) return 0;
    const auto device = HandleTable::instance().find(handle);
    return device && device->set_output_report(bytes) ? 1 : 0;
}

FINGERLINK_API int VmtHidWriteReport(VmtHandle handle, const void* buffer, unsigned long length) {
    const auto bytes = caller_bytes(buffer, length);
    if (bytes.empty()) return 0;
    const auto device = HandleTable::instance().find(handle);
    return device && device->write(bytes) == static_cast<int>(bytes.size()) ? 1 : 0;
}

}  // extern "C"
