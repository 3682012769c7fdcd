// The uinput side of the stand-in: two event devices made through /dev/uinput.

#include <errno.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/debug_log.h"
#include "platform/uinput/virtual_touch_device.h"
#include "platform/uinput/virtual_touch_report.h"

namespace platform {
namespace {

constexpr const char* UINPUT_PATH = "/dev/uinput";

int open_uinput() {
    return ::open(UINPUT_PATH, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

bool set_bit(int fd, unsigned long request, int bit) {
    return ::ioctl(fd, request, bit) == 0;
}

bool set_axis(int fd, std::uint16_t code, std::int32_t minimum, std::int32_t maximum) {
    uinput_abs_setup abs{};
    abs.code = code;
    abs.absinfo.minimum = minimum;
    abs.absinfo.maximum = maximum;
    return set_bit(fd, UI_SET_ABSBIT, code) && ::ioctl(fd, UI_ABS_SETUP, &abs) == 0;
}

bool create(int fd, const char* name) {
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    setup.id.vendor = VIRTUAL_TOUCH_VENDOR_ID;
    setup.id.product = VIRTUAL_TOUCH_PRODUCT_ID;
    setup.id.version = 1;
    std::strncpy(setup.name, name, UINPUT_MAX_NAME_SIZE - 1);
    return ::ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ::ioctl(fd, UI_DEV_CREATE) == 0;
}

bool setup_touch(int fd) {
    return set_bit(fd, UI_SET_PROPBIT, INPUT_PROP_DIRECT) && set_bit(fd, UI_SET_EVBIT, EV_SYN) &&
           set_bit(fd, UI_SET_EVBIT, EV_KEY) && set_bit(fd, UI_SET_KEYBIT, BTN_TOUCH) &&
           set_bit(fd, UI_SET_EVBIT, EV_ABS) && set_axis(fd, ABS_X, 0, DEVICE_AXIS_MAX) &&
           set_axis(fd, ABS_Y, 0, DEVICE_AXIS_MAX) && set_axis(fd, ABS_MT_SLOT, 0, TOUCH_SLOTS - 1) &&
           set_axis(fd, ABS_MT_TRACKING_ID, 0, TRACKING_ID_MAX) &&
           set_axis(fd, ABS_MT_POSITION_X, 0, DEVICE_AXIS_MAX) &&
           set_axis(fd, ABS_MT_POSITION_Y, 0, DEVICE_AXIS_MAX) &&
           set_axis(fd, ABS_MT_TOUCH_MAJOR, 0, DEVICE_AXIS_MAX) && create(fd, "Virtual Touch Screen");
}

bool setup_pointer(int fd) {
    return set_bit(fd, UI_SET_PROPBIT, INPUT_PROP_POINTER) && set_bit(fd, UI_SET_EVBIT, EV_SYN) &&
           set_bit(fd, UI_SET_EVBIT, EV_KEY) && set_bit(fd, UI_SET_KEYBIT, BTN_LEFT) &&
           set_bit(fd, UI_SET_KEYBIT, BTN_RIGHT) && set_bit(fd, UI_SET_KEYBIT, BTN_MIDDLE) &&
           set_bit(fd, UI_SET_EVBIT, EV_REL) && set_bit(fd, UI_SET_RELBIT, REL_WHEEL) &&
           set_bit(fd, UI_SET_EVBIT, EV_ABS) && set_axis(fd, ABS_X, 0, DEVICE_AXIS_MAX) &&
           set_axis(fd, ABS_Y, 0, DEVICE_AXIS_MAX) && create(fd, "Virtual Touch Pointer");
}

class UinputNode final : public EventSink {
public:
    explicit UinputNode(int fd) : m_fd(fd) {}
    ~UinputNode() override {
        ::ioctl(m_fd, UI_DEV_DESTROY);
        ::close(m_fd);
    }
    bool emit(std::span<const InputEvent> events) override { return write_input_events(m_fd, events); }

private:
    int m_fd;
};

std::unique_ptr<EventSink> make_node(bool (*setup)(int), const char* what) {
    const int fd = open_uinput();
    if (fd < 0) return nullptr;
    if (!setup(fd)) {
        debug_output(std::string("uinput: cannot create the ") + what + ": " + std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<UinputNode>(fd);
}

}  // namespace

bool uinput_available() {
    const int fd = open_uinput();
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::unique_ptr<HidDevice> open_uinput_virtual_touch() {
    auto touch = make_node(setup_touch, "touch screen");
    if (!touch) return nullptr;
    auto pointer = make_node(setup_pointer, "pointer");
    if (!pointer) return nullptr;
    return std::make_unique<VirtualTouchDevice>(std::move(touch), std::move(pointer));
}

bool write_input_events(int fd, std::span<const InputEvent> events) {
    std::vector<input_event> records(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        records[i].type = events[i].type;
        records[i].code = events[i].code;
        records[i].value = events[i].value;
    }
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    std::size_t left = records.size() * sizeof(input_event);
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace platform
