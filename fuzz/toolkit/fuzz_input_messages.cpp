// Touch and coloured-pen messages of any content, in any order and timing, through the whiteboard
// window's input handlers: the window system's touch points, raw touch batches with stray handles, pen
// messages of any two words, device changes and polls. Every contact handed on has a slot and a kind.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "board/tools/pen_tool_classes.h"
#include "platform/clock.h"
#include "platform/touch/touch_fake.h"
#include "platform/touch/touch_input.h"
#include "platform/whiteboard/wb_fake.h"
#include "toolkit/input/app_input.h"

namespace touch = platform::touch;
namespace wb = platform::wb;

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    std::uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint32_t word() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
        return v;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

struct Host : app_input_host {
    bool tool = true;
    int mode = 0;
    platform::TickMs tick = 0;
    bool pen_tool_active() const override { return tool; }
    void set_pen_tool_active(bool active) override { tool = active; }
    int ui_mode() const override { return mode; }
    void contact(int source, int, int, int slot, int kind) override {
        if (source != APP_SOURCE_TOUCH && source != APP_SOURCE_PEN) __builtin_trap();
        if (slot < 0 || slot >= APP_CONTACT_SLOTS) __builtin_trap();
        if (kind < APP_CONTACT_DOWN || kind > APP_CONTACT_EVICTED) __builtin_trap();
        if (mode != 0) __builtin_trap();
    }
    void run_notify() override {}
    void post_notify(std::int32_t, std::int32_t) override {}
    platform::TickMs now() const override { return tick; }
};

struct Proc : wb::WindowProc {
    std::intptr_t on_message(std::uint32_t, std::uintptr_t, std::intptr_t) override { return 0; }
    void on_paint(const wb::Rect&) override {}
};

int reader_present = 1;
app_pen_reader fake_reader() {
    app_pen_reader r;
    r.is_device_exist = [] { return reader_present; };
    r.start_read_data = [](const void*) { return 1; };
    r.stop_read_data = [] { return 1; };
    return r;
}

double coordinate(Bytes& in) {
    const std::uint32_t w = in.word();
    switch (w & 3) {
        case 0:
            return static_cast<double>(static_cast<std::int32_t>(w)) / 256.0;
        case 1:
            return static_cast<double>(w >> 2) * 1e30;
        case 2:
            return -static_cast<double>(w >> 2) * 1e30;
        default: {
            double d;
            const std::uint64_t bits = (static_cast<std::uint64_t>(w) << 32) | in.word();
            std::memcpy(&d, &bits, sizeof d);  // NaN and the infinities too
            return d;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    platform::ManualClock clock;
    wb::FakeSystem system{clock};
    touch::FakeInputApi api;
    Proc proc;
    Host host;
    reader_present = 1;
    app_override_touch_api(&api);
    std::unique_ptr<wb::Window> window = system.create_window(proc, wb::WindowOptions{});
    app_create_input_state(&system, &host, (in.byte() & 1) != 0, fake_reader());
    app_start_input(window.get());
    touch::TouchTranslator translator;
    for (int step = 0; step < 256 && !in.empty(); ++step) {
        const std::uint8_t op = in.byte();
        switch (op % 8) {
            case 0: {  // the window system's touch points, translated as the Qt side does
                std::vector<touch::TouchPoint> points(in.byte() % 8);
                for (touch::TouchPoint& p : points) {
                    p.id = in.byte() % 6;
                    p.state = static_cast<touch::PointState>(in.byte() % 4);
                    p.screen_x = coordinate(in);
                    p.screen_y = coordinate(in);
                    p.client_x = static_cast<std::int16_t>(in.word());
                    p.client_y = static_cast<std::int16_t>(in.word());
                }
                touch::TouchTranslator::Output out = translator.translate(points, host.tick);
                const std::uintptr_t n = out.batch.size();
                app_on_touch(window.get(), n, touch::open_touch_batch(std::move(out.batch)));
                break;
            }
            case 1: {  // a raw batch whose message may name more or fewer inputs than it holds
                std::vector<touch::TouchInput> batch(in.byte() % 8);
                for (touch::TouchInput& t : batch) {
                    t.x = static_cast<std::int32_t>(in.word());
                    t.y = static_cast<std::int32_t>(in.word());
                    t.id = in.byte() % 8;
                    t.flags = in.byte();
                }
                const std::uintptr_t count = (op & 0x80) ? in.word() : batch.size();
                const std::intptr_t handle = touch::open_touch_batch(std::move(batch));
                app_on_touch(window.get(), count,
                             (op & 0x40) ? static_cast<std::intptr_t>(in.word()) : handle);
                break;
            }
            case 2: {  // a pen message of any two words
                const std::uintptr_t wparam = (op & 0x80) ? ~std::uintptr_t{0} - in.word() : in.word();
                const std::intptr_t lparam = (op & 0x40) ? -static_cast<std::intptr_t>(in.word()) : in.word();
                app_on_pen_message(window.get(), wparam, lparam);
                break;
            }
            case 3:
                host.tick += static_cast<platform::TickMs>(in.byte()) << (in.byte() % 24);
                break;
            case 4:
                host.mode = in.byte() % 3;
                host.tool = (op & 0x80) == 0;
                break;
            case 5:
                reader_present = op >> 7;
                app_on_device_change(
                    window.get(), (op & 0x40) ? touch::DBT_DEVICEARRIVAL : touch::DBT_DEVICEREMOVECOMPLETE);
                break;
            case 6:
                app_on_pen_poll(window.get());
                break;
            default:
                api.origin_x = static_cast<std::int16_t>(in.word());
                api.origin_y = static_cast<std::int16_t>(in.word());
                if (op & 0x80) {  // the touch sequence taken away
                    touch::TouchTranslator::Output out = translator.cancel(host.tick);
                    const std::uintptr_t n = out.batch.size();
                    app_on_touch(window.get(), n, touch::open_touch_batch(std::move(out.batch)));
                }
                break;
        }
        const board::pen_input_info& info = board::pen_input();
        if (info.primary_contact < -1 || info.primary_contact >= APP_CONTACT_SLOTS) __builtin_trap();
    }
    app_stop_input(window.get());
    app_destroy_input_state();
    app_override_touch_api(nullptr);
    return 0;
}
