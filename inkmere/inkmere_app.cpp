#include "inkmere/inkmere_app.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/debug_log.h"
#include "platform/memory.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/shell/app_shell.h"
#include "wbkit/base/app_system.h"

namespace wb = platform::wb;

namespace {
// How long a closed program may take to end before a following start gives up waiting.
constexpr int CLOSE_WAIT_MS = 10000;
constexpr int CLOSE_POLL_MS = 50;
}  // namespace

system_instance_channel::system_instance_channel(wb::System& system, const std::string& window_class)
    : m_instance(system.single_instance(window_class)) {}

bool system_instance_channel::find() {
    return m_instance && m_instance->running();
}

void system_instance_channel::send(std::uint32_t msg, std::uintptr_t wparam) {
    if (!m_instance) return;
    std::intptr_t alive = 0;
    if (!m_instance->call_running(wb::InstanceRequest{msg, wparam, 0}, &alive)) return;
    if (msg != wb::WM_CLOSE || alive) return;
    for (int waited = 0; waited < CLOSE_WAIT_MS && m_instance->running(); waited += CLOSE_POLL_MS)
        std::this_thread::sleep_for(std::chrono::milliseconds(CLOSE_POLL_MS));
}

undo_budget inkmere_undo_budget(std::uint64_t physical_bytes) {
    // Whole megabytes, where a little under a round figure counts as that figure.
    const auto mb = static_cast<std::uint64_t>(static_cast<double>(physical_bytes) / 1048576.0 + 0.2);
    undo_budget b;
    b.total_limit = mb <= 256 ? 4 : static_cast<int>(std::min<std::uint64_t>(6, 4 + (mb - 256) / 64));
    b.capacity = std::clamp(3, 2, 19);
    b.total_limit = std::max(b.total_limit, b.capacity);
    return b;
}

app_variant inkmere_variant() {
    app_variant v;
    v.window_class = INKMERE_WINDOW_CLASS;
    v.title_key = "appname1";
    v.parse_command_line = inkmere_parse_command_line;
    v.frame_timer_ms = 50;
    v.config_values = false;
    v.registry_settings = false;
    v.empty_temp_folder = false;
    v.document_writer = false;
    v.answered_requests = true;
    v.single_tool_panel = true;
    v.older_page_list = true;
    v.capture_wait_ms = 500;
    v.start_white = 0;
    v.touch_and_pen_input = false;
    v.text_message_dialog = true;
    v.open_dialog_only = true;
    v.capture_minimises = true;
    v.mini_bar_hints = false;
    const undo_budget undo = inkmere_undo_budget(platform::physical_memory_bytes());
    v.undo_total_limit = undo.total_limit;
    v.undo_capacity = undo.capacity;
    return v;
}

int inkmere_parse_command_line(const std::string& text) {
    wb::System* system = app_system();
    if (!system) return 0;
    system_instance_channel channel(*system, app_var().window_class);
    int mode = app_var().start_white;
    const int result = instance_parse_options(channel, text, &mode);
    app_variant v = app_var();
    v.start_white = mode;
    app_set_variant(v);
    return result;
}

void inkmere_install() {
    app_set_variant(inkmere_variant());
    app_set_board_maker(&kest_make_board);
}

int inkmere_main(wb::System& system, const std::string& command_line) {
    inkmere_install();
    return app_main(system, command_line);
}
