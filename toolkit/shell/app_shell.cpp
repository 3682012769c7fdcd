/*
 * Runs the whiteboard program from its command line to its exit. app_start claims the single
 * instance, loads the configuration, builds the objects and opens the window; app_finish saves the
 * settings and takes them down again. Window messages enter through app_main_wndproc, which offers
 * pointer input to the panels before the board. Changes are posted as keys to a shared queue, and
 * app_notify_run hands them to the board and the page list; a run that changed something leads to
 * an update of the window. app_on_paint composes the layers into the back buffer. The state lives
 * in file-level globals, and the ready flag marks when the objects may be used.
 */
#include "toolkit/shell/app_shell.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/board_services.h"
#include "board/desk/kest_copyscreen.h"
#include "board/desk/kest_desktop.h"
#include "board/document/kest_file.h"
#include "board/view/kest_file_canvas.h"
#include "platform/debug_log.h"
#include "toolkit/colorpick/dlg_color.h"
#include "toolkit/cursor/app_cursor.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/dialogs/app_file_dialogs.h"
#include "toolkit/dialogs/app_save_flow.h"
#include "toolkit/hints/kest_hotspot.h"
#include "toolkit/input/app_input.h"
#include "toolkit/pagepanel/kest_layer.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_state.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_text.h"
#include "wbkit/panels/kest_winbody.h"

namespace wb = platform::wb;

namespace {

// Both app_load_config and app_exit_cleanup put this back to its defaults, the window pointer
// included, so the configuration has to be loaded before the window is created.
app_config g_config;
app_globals g_globals;
app_settings g_settings;
// Keys and values are parallel arrays; entries run in the order in which they were posted.
app_notify_queue g_queue;
int g_run_cursor = -1;  // index of the entry being run, -1 outside a run
std::unique_ptr<wb::SingleInstance> g_instance;
// Owns the window. The rest of the code goes through the borrowed pointer in g_config, which
// window() returns.
std::unique_ptr<wb::Window> g_window;
raster::packed_dib* g_color_back = nullptr;  // the colour dialog's skin, loaded on first use
app_mask* g_color_mask = nullptr;
// When this is null, app_create_objects makes a plain app_board, the empty white page.
app_board_maker g_board_maker = nullptr;
int g_modal_depth = 0;  // dialogs run inside dialogs
// A close asked for while a dialog runs waits for the last one to end (-1: none waits).
int g_deferred_close = -1;

// On-screen keyboards of this platform; each names its window after its program.
const char* const APP_KEYBOARDS[] = {"onboard", "florence", "matchbox-keyboard", "xvkbd"};

// Colours hold red in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
constexpr app_colorref RECENT_DEFAULTS[16] = {0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x0000FF,
                                              0x008080, 0x00FFFF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00,
                                              0x800000, 0xFF0000, 0x800080, 0xFF00FF};

wb::System* system_() {
    return app_system();
}

// a + b into out; an empty out (and false) when it does not fit, never a cut path.
bool join(char* out, std::size_t size, const char* a, const char* b) {
    // The + 1 counts the terminating zero, so a size of 8 takes seven characters. A failure still
    // writes out[0], so size must be at least 1.
    const std::string s = std::string(a) + b;
    if (s.size() + 1 > size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

// Reads a decimal number after optional spaces and ignores what follows it: " 12abc" gives 12. The
// fallback is returned for empty text, for text that starts with no number (a leading plus sign
// included) and for a number too large for int. The text must not be null.
int parse_int(const char* text, int fallback) {
    int v = 0;
    const char* end = text + std::strlen(text);
    while (text < end && *text == ' ') ++text;
    auto [p, ec] = std::from_chars(text, end, v);
    return ec == std::errc() && p != text ? v : fallback;
}

void settings_key(char* key, std::size_t size) {
    app_reg_settings_key(key, size);
}

// Connects the platform window to the free functions below. Its attach is what fills the window
// pointer in g_config, so window() is null until the platform calls it.
class WindowProc final : public wb::WindowProc {
public:
    void attach(wb::Window* window) override { g_config.window = window; }
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override {
        return app_main_wndproc(msg, wparam, lparam);
    }
    void on_paint(const wb::Rect& update) override {
        app_on_paint(app_rect{update.left, update.top, update.right, update.bottom});
    }
};
WindowProc g_proc;

// Fetched anew at each use instead of being kept, because a message handled in between can close
// the window.
wb::Window* window() {
    return g_config.window;
}

// The document and its view post to the shell's queue.
class shell_notify final : public board::app_notify {
public:
    void post(std::uint32_t key, std::int32_t value) override {
        app_notify_post(static_cast<std::int32_t>(key), value);
    }
    bool ready() const override { return g_globals.ready; }
};
shell_notify g_notify;

// What the screen capture needs of the main window.
class shell_capture_host final : public board::capture_host {
public:
    bool has_main_window() const override { return window() != nullptr; }
    // Takes the board off the screen for a capture and brings it back. The variant chooses the
    // pair of states, Minimize with Maximize or Hide with Show, and both directions must use the
    // same pair.
    void show_main_window(bool shown) override {
        if (!window()) return;
        if (app_var().capture_minimises)
            window()->show(shown ? wb::Show::Maximize : wb::Show::Minimize);
        else
            window()->show(shown ? wb::Show::Show : wb::Show::Hide);
    }
    void send_key(std::uint32_t) override {}  // no capture of this program sends one
    void wait_ms(int milliseconds) override {
        if (system_()) system_()->wait_ms(milliseconds);
    }
    void invalidate_main_window() override { invalidate_all_(); }
    int screen_width() const override { return app_screen_size().width; }
    int screen_height() const override { return app_screen_size().height; }

private:
    static void invalidate_all_() {
        if (window()) window()->invalidate(nullptr);
    }
};
shell_capture_host g_capture_host;

// What the touch and coloured-pen input needs of the shell.
class shell_input_host final : public app_input_host {
public:
    bool pen_tool_active() const override { return g_settings.pen_tool_active != 0; }
    void set_pen_tool_active(bool active) override { g_settings.pen_tool_active = active ? 1 : 0; }
    int ui_mode() const override { return g_globals.ui_mode; }
    // Contacts only leave a mark here; the repaint for them waits until run_notify, so several
    // contacts of one message cost one update.
    void contact(int source, int x, int y, int slot, int kind) override {
        if (app_board_contact(source, x, y, slot, kind)) m_taken = true;
    }
    void run_notify() override {
        // Read and cleared before the queue runs, so that a contact arriving during the run is
        // kept for the next call.
        const bool taken = m_taken;
        m_taken = false;
        if (g_globals.ui_mode != 0 && g_globals.ui_mode != 1) return;
        // The queue run stands first on purpose: with the operands swapped, a taken contact would
        // short-circuit the test and leave the queue waiting.
        if (app_notify_run() || taken) update_window_();
    }
    void post_notify(std::int32_t key, std::int32_t value) override { app_notify_post(key, value); }
    platform::TickMs now() const override {
        return system_() ? system_()->tick_count() : platform::SteadyClock::instance().now_ms();
    }

private:
    static void update_window_() {
        if (window()) window()->update_now();
    }
    bool m_taken = false;
};
shell_input_host g_input_host;

// What the board's panels and tools ask of the shell.
class shell_board final : public board::board_shell {
public:
    bool pen_reader_running() const override { return app_input().reader_running; }
    bool color_same() const override { return g_config.color_same != 0; }
    raster::COLORREF pen_color() const override { return app_pen_color(); }
    // The dialog edits a copy of the current set. Only a result of 1 writes it back, so any other
    // result leaves the settings as they were.
    bool pick_pen_colours() override {
        std::int32_t set[6];
        app_get_pen_set(set);
        if (dlg_color_run(set, window()) != 1) return false;
        app_set_pen_set(app_pen_set_index(), set);
        return true;
    }
    void set_board_sub_mode(int mode) override { app_set_board_sub_mode(mode); }
};
shell_board g_board_shell;

// Given to the document as its source of texts. The result is empty when the language file did not
// load.
std::string file_text(const char* key) {
    char buffer[APP_XML_VALUE_CHARS];
    app_text(buffer, sizeof buffer, "file", key);
    return buffer;
}

void invalidate_all() {
    if (window()) window()->invalidate(nullptr);
}

void update_window() {
    if (window()) window()->update_now();
}

// Gives the window the back buffer's pixels (after every rebuild of the buffer).
void present_back_buffer() {
    if (!window()) return;
    raster::packed_dib* dib = app_back_buffer();
    window()->set_back_buffer(dib ? wb::PixelRows{raster::dib_width(dib), raster::dib_height(dib),
                                                  raster::dib_stride(dib), raster::dib_bits(dib)}
                                  : wb::PixelRows{});
}

// Moves everything that depends on the window to w, or off any window when w is null. It runs at
// creation, after a resize and before the window is destroyed. With notify set, NOTIFY_WINDOW is
// queued as well, which only the resize asks for.
void app_attach_window(wb::Window* w, bool notify) {
    app_ui().button_down = false;
    app_hotspot().hide();
    // Makes the next paint cover the whole client area, whatever rectangle it is asked for.
    g_globals.full_repaint = true;
    if (g_globals.back_buffer) {
        // The right and bottom edges serve as width and height, which relies on the client
        // rectangle starting at 0, 0.
        const wb::Rect client = w ? w->client_rect() : wb::Rect{};
        if (w)
            g_globals.back_buffer->attach(w->id(), client.right, client.bottom);
        else
            g_globals.back_buffer->attach(platform::NO_WINDOW, 0, 0);
    }
    if (g_globals.document) g_globals.document->attach_window(w ? w->id() : platform::NO_WINDOW);
    if (g_globals.panels) g_globals.panels->attach_window(w);
    app_dialogs().reattach(w);
    // Has to follow the back buffer's attach above, so that the window gets the pixels of the
    // buffer as it is now.
    present_back_buffer();
    if (w) {
        w->invalidate(nullptr);
        w->update_now();
    }
    if (notify) app_notify_post(NOTIFY_WINDOW, 0);
}

// With start_full_panel set, panel 1 is opened and one of its buttons is pressed by a simulated
// click; otherwise panel 0 is opened.
void app_open_start_panel() {
    if (!g_globals.board) return;
    if (g_config.start_full_panel) {
        g_globals.board->switch_panel(-1);
        g_globals.board->switch_panel(1);
        app_win_node* node = g_globals.panels ? g_globals.panels->find(KEST_PANEL_FUN) : nullptr;
        if (node && window()) {
            app_win_body* f = node->panel->frame();
            // The offset 73, 332 is fixed and so tied to the panel's layout: a frame at 100, 50 is
            // clicked at 173, 382. The click is posted, so it is handled after the creation has
            // finished.
            window()->post(wb::WM_LBUTTONDOWN, 0x0001, wb::make_point_lparam(f->x() + 73, f->y() + 332));
        }
    } else {
        g_globals.board->switch_panel(0);
    }
}

// Runs inside WM_CREATE, so app_create_objects must have succeeded before the window is made.
void app_on_create() {
    if (g_globals.ui_mode != 0) return;
    app_attach_window(window(), false);
    app_open_start_panel();
    if (window()) window()->set_timer(TIMER_SLIDE, 50);
    // Cleared after the attach and the start panel, so that nothing they did to the document
    // counts as unsaved work.
    if (g_globals.document) g_globals.document->set_modified(false);
    g_globals.first_paint = true;
    app_notify_run();
}

// Returns true when the window may be destroyed. With ask set, the board refuses to close until it
// is ready; the same flag is passed on to the close question. The mini bar mode closes without a
// question.
bool app_on_close(bool ask) {
    if (g_globals.ui_mode == 0) {
        if (ask && !g_globals.ready) return false;
        if (!app_close_question(window(), ask)) return false;
        if (window()) window()->kill_timer(TIMER_SLIDE);
    } else if (g_globals.ui_mode != 1) {
        return false;
    }
    // Document, panels, dialogs and back buffer let go of the window here, while it still exists;
    // the caller destroys it afterwards.
    app_attach_window(nullptr, false);
    app_stop_input(window());
    return true;
}

void app_on_activate_app(bool active) {
    g_config.app_active = active;
    // The release of a held button may go to another program, so the button is not remembered
    // across a switch.
    app_ui().button_down = false;
    if (!active) app_show_system_cursor();
}

// The panels see each timer id passed in, the board only TIMER_FRAME, and only with a function
// panel open in sub-modes 0 to 2. A modal dialog stops both.
int app_timer_to_panels(std::uint32_t id) {
    if (app_ui().modal) return 0;
    int changed = g_globals.panels ? g_globals.panels->timer(window(), id) : 0;
    if (id == TIMER_FRAME && g_globals.board && g_globals.board->has_panel() && g_globals.ready &&
        g_globals.board_sub_mode >= 0 && g_globals.board_sub_mode <= 2)
        changed |= g_globals.board->timer(id);
    return changed;
}

// The slide show watch and the pen poll come before the test for an active program, so they go on
// while another program is in front.
void app_on_timer(std::uint32_t id) {
    // Only the low 16 bits identify the timer: 0x10005 is treated as 5.
    id &= 0xFFFF;
    if (id == TIMER_SLIDESHOW) {
        app_watch_slideshow();
        return;
    }
    if (id == TIMER_PEN_POLL) {
        app_on_pen_poll(window());
        app_notify_run();
        return;
    }
    if (!g_config.app_active) {
        // The bar never takes the focus, so its bubble's delay runs while the program is inactive.
        if (id == TIMER_FRAME && g_globals.ui_mode == 1) app_hotspot().on_timer();
        return;
    }
    // app_active concerns the whole program and window_active this window; the panels' and the
    // board's timers need both.
    if (g_config.window_active && g_globals.ui_mode == 0) app_timer_to_panels(id);
    if (id == TIMER_FRAME) app_hotspot().on_timer();
    app_notify_run();
}

// Sub-modes outside 0 to 2 keep mouse input from the board. Touch and pen contacts have a stricter
// rule in app_board_contact, which accepts sub-mode 0 alone.
bool board_takes_pointer() {
    return g_globals.board && g_globals.ready && g_globals.board_sub_mode >= 0 &&
           g_globals.board_sub_mode <= 2;
}

// Returns nonzero when something took the press. The panels are asked first, and a press that one
// of them takes does not reach the board beneath.
int app_board_down(int x, int y) {
    if (app_ui().modal) return 0;
    app_hotspot().hide();
    app_cursor_button();
    if (g_globals.panels && g_globals.panels->down(window(), x, y)) return 1;
    return board_takes_pointer() ? g_globals.board->down(x, y) : 0;
}

// The hint and the drawn cursor follow each move before it is routed, so they also work over
// panels. Under a modal dialog the system cursor is brought back instead.
int app_board_move(int x, int y) {
    if (app_ui().modal) {
        app_show_system_cursor();
        return 0;
    }
    app_hotspot().on_move(0, window(), x, y);
    app_cursor_move(x, y);
    if (g_globals.panels && g_globals.panels->move(window(), x, y)) return 1;
    return board_takes_pointer() ? g_globals.board->move(x, y) : 0;
}

int app_board_up(int x, int y) {
    if (app_ui().modal) return 0;
    app_cursor_button();
    int taken = g_globals.panels ? g_globals.panels->up(window(), x, y) : 0;
    // The board sees the release whether or not a panel took it, so a stroke always ends.
    if (board_takes_pointer() && g_globals.board->has_panel()) taken |= g_globals.board->up(x, y);
    return taken;
}

// Handles WMU_RESIZE: the objects are attached again so that their sizes follow the window, then
// the queue runs and the whole window is repainted.
void app_on_resize() {
    if (!window()) return;
    const wb::Rect client = window()->client_rect();
    // A minimised window has no client area; leaving here keeps the buffer at its last useful
    // size.
    if (client.empty()) return;
    if (g_globals.ui_mode == 0) app_attach_window(window(), true);
    app_notify_run();
    invalidate_all();
    update_window();
}

// Null until app_set_mini_bar_show is called; a second start then shows nothing while the bar mode
// is on.
void (*g_mini_bar_show)() = nullptr;

// Shows the board and puts it in front; a minimised board is restored, since without a taskbar
// nothing else would bring it back.
void show_board_in_front() {
    if (window()->show_state() == wb::SHOW_STATE_MINIMIZED)
        window()->show(wb::Show::Restore);
    else
        window()->show(wb::Show::Show);
    window()->bring_to_top();
}

void handle_instance_request(const wb::InstanceRequest& r) {
    if (!window()) return;
    // Only what a second start may ask: show yourself, close, or the board mode.
    if (r.msg == 0 && g_globals.ui_mode == 1) {
        // Over the desktop the bar is what shows; the board stays hidden.
        if (g_mini_bar_show) g_mini_bar_show();
    } else if (r.msg == 0) {
        show_board_in_front();
    } else if (r.msg == wb::WM_CLOSE) {
        // The parameter is reduced to 0 or 1 and keeps its meaning for WM_CLOSE: nonzero asks the
        // exit question, 0 closes without it.
        window()->post(wb::WM_CLOSE, r.wparam != 0 ? 1 : 0, 0);
    } else if (r.msg == WM_BOARD_SETMODE) {
        window()->post(WM_BOARD_SETMODE, r.wparam != 0 ? 1 : 0, 0);
    }
}

// The same, run before the second start is answered: 1 while the window lives on.
std::intptr_t answer_instance_request(const wb::InstanceRequest& r) {
    // Both handlers are registered before the window is made, so a request can arrive while there
    // is none.
    if (!window()) return 0;
    // Sent and not posted, because the answer below has to reflect what the message did.
    if (r.msg == wb::WM_CLOSE || r.msg == WM_BOARD_SETMODE)
        window()->send(r.msg, r.wparam != 0 ? 1 : 0, 0);
    else
        handle_instance_request(r);
    // The window is looked up again, since the close just handled may have destroyed it.
    return window() && window()->is_alive() ? 1 : 0;
}

// Returns 0 when another instance runs, when the configuration or the objects fail, or when no
// window can be made.
int app_init_instance() {
    wb::System* system = system_();
    if (!system) return 0;
    g_instance = system->single_instance(app_var().window_class);
    // Claimed before anything is loaded: app_load_config can empty the Wtemp folder, which a
    // running instance may still be using. The second start asks that instance to show itself and
    // ends.
    if (!g_instance->claim()) {
        g_instance->send_to_running(wb::InstanceRequest{0, 0, 0});
        g_instance.reset();
        return 0;
    }
    if (app_var().answered_requests)
        g_instance->on_call(answer_instance_request);
    else
        g_instance->on_request(handle_instance_request);
    if (!app_load_config()) return 0;
    // The configuration is already loaded at this point, so a failure has to release its texts and
    // fonts as well.
    if (!app_create_objects()) {
        app_exit_cleanup();
        return 0;
    }
    return app_create_main_window();
}

}  // namespace

app_config& app_cfg() {
    return g_config;
}
app_globals& app_glb() {
    return g_globals;
}
app_settings& app_set() {
    return g_settings;
}
app_notify_queue& app_queue_state() {
    return g_queue;
}

raster::packed_dib* app_back_buffer() {
    return g_globals.back_buffer ? g_globals.back_buffer->dib() : nullptr;
}

// ---- command line

int app_parse_command_line(const std::string& text) {
    // Returns 1 to go on with the start and 0 to end the program. A variant with its own parser
    // decides alone.
    if (app_var().parse_command_line) return app_var().parse_command_line(text);
    if (text.empty()) return 1;
    // The options are found anywhere in the text and in any order, and both may be given. Text
    // with neither of them starts the program normally.
    const bool lan = text.find("-lan") != std::string::npos;
    const bool close = text.find("-close") != std::string::npos;
    if (!lan && !close) return 1;
    wb::System* system = system_();
    if (lan && system) {
        char code[APP_LANGUAGE_CHARS];
        app_language_code(code, sizeof code);
        system->message_box(code, "language");
    }
    if (close && system) {
        // Closes the running instance without its exit question; ends quietly when there is none.
        auto instance = system->single_instance(app_var().window_class);
        instance->send_to_running(wb::InstanceRequest{wb::WM_CLOSE, 0, 0});
    }
    return 0;
}

// ---- configuration

int app_load_config() {
    // Returns 0 only when cd.lst or a language file cannot be found; later problems fall back to
    // defaults. The folders and the language are filled in first, because the paths below are
    // built from them.
    app_read_ini_name(app_var().registry_settings ? 1 : 0);
    g_config = app_config{};
    g_config.ppt_hide = 1;
    g_config.color_same = 1;
    app_config_paths& paths = app_paths();
    app_language_code(paths.language, sizeof paths.language);
    app_program_folder(paths.program_folder, sizeof paths.program_folder);
    // Without a known install root, the program's own folder stands in for it.
    if (!app_install_root(paths.install_root, sizeof paths.install_root))
        app_copy_bounded(paths.install_root, sizeof paths.install_root, paths.program_folder);
    app_copy_bounded(paths.fallback_root, sizeof paths.fallback_root, paths.install_root);

    char path[APP_PATH_CHARS];
    if (!join(path, sizeof path, paths.install_root, "cd.lst") || !app_path_exists(path, sizeof path)) {
        platform::debug_output("quillbox: cd.lst is missing in the install root");
        return 0;
    }
    if (!app_resolve(path, sizeof path, ".c_main.xml", 1) || !app_path_exists(path, sizeof path)) {
        // The second attempt works by replacing the language and resolving the same name again.
        // The language stays replaced, and path ends up naming the file that is loaded further
        // down.
        app_copy_bounded(paths.language, sizeof paths.language, APP_DEFAULT_LANGUAGE);
        if (!app_resolve(path, sizeof path, ".c_main.xml", 1) || !app_path_exists(path, sizeof path)) {
            platform::debug_output("quillbox: no language file");
            return 0;
        }
    }
    app_resolve(g_config.work_folder, sizeof g_config.work_folder, "W", 0);

    char value[APP_REG_VALUE_CHARS];
    // A variant without configuration values keeps white and color_same at 1, and the watch for
    // slide shows is off.
    if (!app_var().config_values) {
        g_config.ppt_hide = 0;
    } else if (app_read_config("WHITE", value, sizeof value)) {
        // WHITE=2 gives white 0 and start_full_panel 1. A value that is no number becomes -1,
        // matches no case and leaves the default of 1.
        const int white = parse_int(value, -1);
        if (white == 0)
            g_config.white = 0;
        else if (white == 1)
            g_config.white = 1;
        else if (white == 2)
            g_config.white = 0, g_config.start_full_panel = 1;
    }
    // An absent value keeps the default of 1, but one that is present and not a number counts as 0
    // and switches the option off.
    if (app_var().config_values && app_read_config("PPT_HIDE", value, sizeof value))
        g_config.ppt_hide = parse_int(value, 0) != 0;
    if (app_var().config_values && app_read_config("COLOR_SAME", value, sizeof value))
        g_config.color_same = parse_int(value, 0) != 0;

    auto* texts = new app_xmlobj;
    // A file that exists but does not load is not fatal: texts stays null and app_text then gives
    // empty strings.
    if (texts->load(path)) {
        g_config.texts = texts;
    } else {
        delete texts;
        platform::debug_output("quillbox: the language file does not load; running without texts");
    }
    app_text(g_config.title, sizeof g_config.title, "app", app_var().title_key);

    // This state lies partly outside g_config, so it is reset by hand; a second start in the same
    // process would otherwise inherit an open modal state or a waiting close.
    g_config.app_active = g_config.window_active = g_config.cursor_shown = true;
    app_ui().modal = false;
    app_ui().button_down = false;
    app_ui().panel_capture = false;
    g_modal_depth = 0;
    g_deferred_close = -1;
    app_file_dialogs_reset();

    char fonts[APP_XML_VALUE_CHARS];
    app_text(fonts, sizeof fonts, "app", "font");
    app_logfont base;
    // Only the base font is wanted here, so no list is passed to receive the others.
    app_parse_font_list(fonts, base, nullptr, 0);
    app_make_role_fonts(base);

    char temp[APP_PATH_CHARS];
    // The folder is emptied only when its path was resolved and exists.
    if (app_var().empty_temp_folder && app_resolve(temp, sizeof temp, "Wtemp", 0) &&
        app_path_exists(temp, sizeof temp))
        app_empty_folder(temp);
    // join adds no separator of its own, and a path that does not fit leaves the folder name
    // empty.
    join(g_config.save_folder, sizeof g_config.save_folder, g_config.work_folder, "save");
    join(g_config.background_folder, sizeof g_config.background_folder, g_config.work_folder, "background");
    return 1;
}

void app_text(char* buffer, std::size_t size, const char* section, const char* key) {
    // The buffer is emptied before the lookup, so callers get a valid string even without a
    // language file. A null or zero-sized buffer is left alone.
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    if (g_config.texts) g_config.texts->get_value(section, key, buffer, size);
}

// ---- settings

void app_read_settings() {
    // Settings are laid down in layers: defaults, then the variant, then the stored values.
    // g_config.white is used here, so the configuration has to be loaded first.
    g_settings = app_settings{};
    // A negative start_white leaves the choice to the configuration; 0 or more overrides it.
    g_settings.white_board =
        app_var().start_white >= 0 ? (app_var().start_white != 0 ? 1 : 0) : g_config.white;
    // Only words[5], the colour itself, is set or stored; the picker position in the other words
    // starts at zero. The first pen is black and the second red.
    g_settings.pen_sets[0].words[5] = 0x000000;
    g_settings.pen_sets[1].words[5] = 0x0000FF;
    for (int i = 0; i < 16; ++i)
        g_settings.recent[i].words[5] = static_cast<std::int32_t>(RECENT_DEFAULTS[i]);
    if (app_var().older_page_list) g_settings.page_list_shown = 1;
    if (!app_var().registry_settings) return;
    char key[APP_PATH_CHARS + APP_REG_VALUE_CHARS];
    settings_key(key, sizeof key);
    char value[APP_REG_VALUE_CHARS];
    // A missing or unreadable para_first counts as a first run, and the defaults stay.
    // app_write_settings stores 0 there, which lets the next start read on.
    if (!app_reg_read("para_first", value, key) || parse_int(value, 1) != 0) return;
    g_settings.first_run = 0;
    char name[32];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "para_clr%d", i);
        if (app_reg_read(name, value, key))
            g_settings.pen_sets[i].words[5] = static_cast<std::int32_t>(app_parse_rgb(value));
    }
    if (app_reg_read("para_clrseq", value, key)) {
        const int seq = parse_int(value, 0);
        // Clamped to 0, 1 or 2: a stored 7 becomes 2 and -3 becomes 0.
        g_settings.color_set = seq > 1 ? 2 : seq < 1 ? 0 : 1;
    }
    if (app_reg_read("para_size", value, key)) g_settings.pen_size = parse_int(value, g_settings.pen_size);
    for (int i = 0; i < 16; ++i) {
        std::snprintf(name, sizeof name, "para_fun1_recclr%d", i);
        if (app_reg_read(name, value, key))
            g_settings.recent[i].words[5] = static_cast<std::int32_t>(app_parse_rgb(value));
    }
}

// Stores the settings and then resets them to defaults, in both branches. It therefore has to be
// the last user of g_settings in the shutdown.
void app_write_settings() {
    if (!app_var().registry_settings) {
        g_settings = app_settings{};
        return;
    }
    char key[APP_PATH_CHARS + APP_REG_VALUE_CHARS];
    settings_key(key, sizeof key);
    auto rgb_text = [](app_colorref c, char* out, std::size_t size) {
        // Red is written first, taken from the lowest byte: 0x0000FF becomes "255,0,0".
        // app_read_settings gets the text back through app_parse_rgb.
        std::snprintf(out, size, "%d,%d,%d", int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    char name[32], value[64];
    app_reg_write("0", "para_first", key);
    for (int i = 0; i < 2; ++i) {
        std::snprintf(name, sizeof name, "para_clr%d", i);
        rgb_text(g_settings.pen_sets[i].colour(), value, sizeof value);
        app_reg_write(value, name, key);
    }
    std::snprintf(value, sizeof value, "%d", g_settings.color_set);
    app_reg_write(value, "para_clrseq", key);
    std::snprintf(value, sizeof value, "%d", g_settings.pen_size);
    app_reg_write(value, "para_size", key);
    for (int i = 0; i < 16; ++i) {
        std::snprintf(name, sizeof name, "para_fun1_recclr%d", i);
        rgb_text(g_settings.recent[i].colour(), value, sizeof value);
        app_reg_write(value, name, key);
    }
    g_settings = app_settings{};
}

// The second pen set counts only when the pens have separate colours (color_same is 0) and
// color_set is 1. A color_set of 2 gives set 0.
int app_pen_set_index() {
    return (g_settings.color_set == 0 || g_settings.color_set == 1) && g_config.color_same == 0
               ? g_settings.color_set
               : 0;
}

void app_get_pen_set(std::int32_t values[6]) {
    std::memcpy(values, g_settings.pen_sets[app_pen_set_index()].words, sizeof(std::int32_t) * 6);
}

void app_set_pen_set(int index, const std::int32_t values[6]) {
    // Follows the rule of app_pen_set_index: with one shared colour, and for an index out of
    // range, set 0 is written, so the colour read back is the one just set.
    if (g_config.color_same == 1 || index < 0 || index > 1) index = 0;
    if (std::memcmp(g_settings.pen_sets[index].words, values, sizeof(std::int32_t) * 6) != 0)
        std::memcpy(g_settings.pen_sets[index].words, values, sizeof(std::int32_t) * 6);
}

app_colorref app_pen_color() {
    return g_settings.pen_sets[app_pen_set_index()].colour();
}

// ---- notification queue

void app_notify_post(std::int32_t key, std::int32_t value) {
    // Posts made before the objects are complete or during their destruction are dropped.
    if (!g_globals.ready) return;
    // A key already waiting keeps its first value. One that already ran in the current pass is queued
    // again, so that a change made while the queue runs is not lost.
    for (int i = g_run_cursor < 0 ? 0 : g_run_cursor + 1; i < g_queue.count; ++i)
        if (g_queue.keys[i] == key) return;
    if (g_queue.count >= APP_NOTIFY_CAPACITY && g_run_cursor >= 0) {
        // Entries that already ran give their places to new ones; the run goes on with the next.
        const int spent = g_run_cursor + 1;
        // With the cursor at 3, entries 0 to 3 are spent, and entry 4 with all that follow moves
        // to the front.
        const int rest = g_queue.count - spent;
        std::memmove(g_queue.keys, g_queue.keys + spent, sizeof(std::int32_t) * rest);
        std::memmove(g_queue.values, g_queue.values + spent, sizeof(std::int32_t) * rest);
        g_queue.count = static_cast<std::int16_t>(rest);
        // The loop in app_notify_run increments the cursor next and so continues with index 0, the
        // first entry that has not run.
        g_run_cursor = -1;
    }
    // Still full means that all places hold waiting entries; the new one is dropped.
    if (g_queue.count >= APP_NOTIFY_CAPACITY) return;
    g_queue.keys[g_queue.count] = key;
    g_queue.values[g_queue.count] = value;
    ++g_queue.count;
}

// Returns 1 when the board or the page list reported a change or the panel was switched. A call
// made while the cursor stands on an entry returns 0, and the outer loop picks up new entries
// because it compares with the count on each round.
int app_notify_run() {
    if (!g_globals.ready || g_run_cursor >= 0) return 0;
    int changed = 0;
    for (g_run_cursor = 0; g_run_cursor < g_queue.count; ++g_run_cursor) {
        // Copied out first, because a handler may post and thereby shift the arrays.
        const std::int32_t key = g_queue.keys[g_run_cursor];
        const std::int32_t value = g_queue.values[g_run_cursor];
        // The switch comes before the board's notify below, so the newly opened panel is in place
        // when the board sees the key. Negative values all become -1.
        if (g_globals.board && (key & NOTIFY_SWITCH_PANEL)) {
            g_globals.board->switch_panel(value < 0 ? -1 : value);
            invalidate_all();
            changed = 1;
        }
        if (g_globals.board && g_globals.board->notify(key, value)) changed = 1;
        if (kest_layer* layer = kest_layer_of(g_globals.panels))
            if (layer->notify(window(), key, value)) changed = 1;
    }
    // Entries posted during the run have been handled by the same loop, so the whole queue can be
    // dropped.
    g_queue.count = 0;
    g_run_cursor = -1;
    return changed;
}

// Setting the mode that is already on does nothing, so no notification is queued for it.
void app_set_board_sub_mode(int mode) {
    if (g_globals.board_sub_mode == mode) return;
    g_globals.board_sub_mode = mode;
    // app_ui() holds a second copy of the mode; the two must change together.
    app_ui().board_sub_mode = mode;
    if (!g_globals.ready) return;
    // A press begun in the old mode must not go on in the new one.
    app_ui().button_down = false;
    app_ui().panel_capture = false;
    invalidate_all();
    app_notify_post(NOTIFY_BOARD_MODE, mode);
}

// The flag keeps the system call to the moments when the cursor is really hidden, so repeated
// calls do nothing.
void app_show_system_cursor() {
    if (g_config.cursor_shown) return;
    if (system_()) system_()->show_cursor(true);
    g_config.cursor_shown = true;
}

// Takes effect in app_create_objects, so it has to be set before the start.
void app_set_board_maker(app_board_maker maker) {
    g_board_maker = maker;
}

// Takes ownership and destroys the previous board. app_destroy_objects deletes the last one.
void app_set_board(std::unique_ptr<app_board> board) {
    delete g_globals.board;
    g_globals.board = board.release();
}

// ---- operations other parts call

int app_point_on_page(int x, int y, int not_on_panel) {
    board::kest_file* doc = g_globals.document;
    if (!doc || !doc->pages() || doc->pages()->count() <= 0) return 0;
    const int px = doc->client_to_page_x(x, y), py = doc->client_to_page_y(x, y);
    // The far edges are outside: on a page 1000 wide, x from 0 to 999 is on the page.
    if (px < 0 || py < 0 || px >= doc->pages()->page_width() || py >= doc->pages()->page_height()) return 0;
    if (not_on_panel && g_globals.panels && g_globals.panels->hit_panel(x, y)) return 0;
    return 1;
}

// Contacts are dropped under a modal dialog, before the objects are ready and in any sub-mode but
// 0. The board takes its arguments in a different order, with the slot first.
int app_board_contact(int source, int x, int y, int slot, int kind) {
    if (app_ui().modal || !g_globals.ready || g_globals.board_sub_mode != 0 || !g_globals.board) return 0;
    return g_globals.board->contact(slot, x, y, kind, source);
}

int app_mini_bar_shown() {
    return app_ui().mini_bar_shown ? 1 : 0;
}

void app_set_mini_bar_show(void (*show)()) {
    g_mini_bar_show = show;
}

void app_invalidate_view_rect(const app_rect* rect) {
    if (!window()) return;
    if (!rect) {
        window()->invalidate(nullptr);
        return;
    }
    const board::document_view* view = g_globals.document ? g_globals.document->view() : nullptr;
    const raster::RECT g =
        board::view_repaint_rect(view, raster::RECT{rect->left, rect->top, rect->right, rect->bottom});
    const wb::Rect r{g.left, g.top, g.right, g.bottom};
    window()->invalidate(&r);
}

namespace {
// The current page gets the desktop (captured with the board hidden when it is shown) or white.
void set_board_background(bool white, bool hide_board) {
    board::kest_file* doc = g_globals.document;
    if (!doc || !doc->pages()) return;
    if (white) {
        // A null background stands for the plain white page.
        doc->pages()->set_page_background(nullptr);
        return;
    }
    if (!g_globals.capture) return;
    // A board that is already hidden needs no hiding for the capture. If the capture fails, the
    // page keeps the background it had.
    const bool hide = hide_board && window() && window()->show_state() != wb::SHOW_STATE_HIDDEN;
    if (g_globals.capture->capture(hide) && g_globals.capture->capture())
        doc->pages()->set_page_background(g_globals.capture->capture());
}
}  // namespace

void app_toggle_white() {
    if (!g_globals.ready) return;
    const bool white = g_settings.white_board == 0;  // the new state
    set_board_background(white, true);
    g_settings.white_board = white ? 1 : 0;
    invalidate_all();
    update_window();
}

// Unlike the toggle, this sets a given state and also brings the board to the front. The flag is
// stored even before the objects are ready.
void app_set_white_mode(int mode) {
    g_settings.white_board = mode != 0 ? 1 : 0;
    // The board would capture itself if it stayed on the screen, so it hides for the capture too.
    if (g_globals.ready) set_board_background(mode != 0, true);
    if (window()) {
        // Comes after the capture, or the board could end up in its own background.
        show_board_in_front();
        window()->invalidate(nullptr);
    }
}

void app_toggle_page_list() {
    if (!g_globals.ready) return;
    g_settings.page_list_shown = g_settings.page_list_shown ? 0 : 1;
    if (app_win_node* node = g_globals.panels ? g_globals.panels->find(KEST_PANEL_LAYER) : nullptr) {
        // The panel itself stays in the list; enabled only decides whether it takes part.
        node->enabled = g_settings.page_list_shown != 0;
        node->panel->frame()->invalidate();
    }
    invalidate_all();
    update_window();
}

// Returns what app_resolve returns, or 0 with an empty buffer when the local time is not
// available.
int app_autosave_name(char* buffer, std::size_t size, int temporary) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm t{};
    if (!localtime_r(&now, &t)) return 0;
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. Fixed widths make the names
    // sort by time.
    std::snprintf(name, sizeof name, "%s\\%04d%02d%02d-%02d%02d%02d.jpg", temporary ? "Wtemp" : "Wsave",
                  t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return app_resolve(buffer, size, name, 0);
}

// A 0 does not always mean a failed save: it is also the answer when nothing has changed or the
// variant has no document writer.
int app_save_temporary() {
    board::kest_file* doc = g_globals.document;
    if (!doc || !doc->dirty() || !app_var().document_writer) return 0;
    char path[APP_PATH_CHARS];
    if (!app_autosave_name(path, sizeof path, 1)) return 0;
    return doc->save_copy(path) ? 1 : 0;
}

// The image stays owned by the shell and is freed in app_destroy_objects. A failed load leaves
// null, so the next call tries again.
raster::packed_dib* app_color_dialog_back() {
    if (!g_color_back) g_color_back = app_load_image("Rdlg\\color\\back.jpg", 0);
    return g_color_back;
}

app_mask* app_color_dialog_mask() {
    if (!g_color_mask) g_color_mask = app_load_mask("Rdlg\\color\\backa.bmp", 1, 0);
    return g_color_mask;
}

// Each call needs its app_leave_modal; until then pointer, key and contact input and the panels'
// timers stay blocked.
void app_enter_modal() {
    ++g_modal_depth;
    app_hotspot().hide();
    app_ui().modal = true;
    app_ui().button_down = false;
    app_show_system_cursor();
    invalidate_all();
    update_window();
}

// With two dialogs open, the first call lowers the depth to 1 and leaves modal set; the second
// reaches 0 and clears it. A surplus call does not take the depth below zero.
void app_leave_modal() {
    if (g_modal_depth > 0) --g_modal_depth;
    app_ui().button_down = false;
    invalidate_all();
    update_window();
    if (g_modal_depth > 0) return;
    app_ui().modal = false;
    // Posted, so that the code which ran the dialog can return before the window closes. The
    // parameter carries over whether the exit question is asked.
    if (g_deferred_close >= 0 && window())
        window()->post(wb::WM_CLOSE, static_cast<std::uintptr_t>(g_deferred_close), 0);
    g_deferred_close = -1;
}

int app_osk_path(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    wb::System* system = system_();
    if (!system) return 0;
    for (const char* name : APP_KEYBOARDS) {
        const std::string path = system->find_program(name);
        if (path.empty()) continue;
        // A path that does not fit ends the search with 0 and an empty buffer; it is neither cut
        // nor replaced by the next keyboard.
        if (path.size() + 1 > size) return 0;
        app_copy_bounded(buffer, size, path.c_str());
        return 1;
    }
    return 0;
}

namespace {
// The window of a running on-screen keyboard, or 0.
std::uint32_t keyboard_window() {
    wb::System* system = system_();
    std::uint32_t handle = 0;
    if (system)
        for (const char* name : APP_KEYBOARDS)
            if (system->find_window(name, &handle, nullptr) && handle) return handle;
    return 0;
}
}  // namespace

int app_osk_window_open() {
    return keyboard_window() != 0 ? 1 : 0;
}

// A handle can only come from a system that exists, so system_() needs no test here.
void app_close_osk() {
    if (const std::uint32_t handle = keyboard_window()) system_()->close_window(handle);
}

void app_toggle_osk() {
    if (const std::uint32_t handle = keyboard_window()) {
        system_()->close_window(handle);
        return;
    }
    char path[APP_PATH_CHARS];
    const bool found = app_osk_path(path, sizeof path) != 0;
    // Falling through covers two cases, no keyboard installed and one that did not start; the log
    // tells them apart, while the user gets the same balloon.
    if (found && app_start_program(path)) return;
    platform::debug_output(found ? std::string("quillbox: cannot start ") + path
                                 : std::string("quillbox: no on-screen keyboard program is installed"));
    // On a touch board nothing else would tell why the button did nothing.
    char text[APP_XML_VALUE_CHARS];
    app_text(text, sizeof text, "msg", "no_keyboard");
    // Without a language file the text is empty and no balloon appears.
    if (text[0] && system_()) system_()->balloon(text);
}

// Called from TIMER_SLIDESHOW every 200 ms. When a slide show window is visible, the board is
// minimised and the show raised.
void app_watch_slideshow() {
    wb::System* system = system_();
    if (!g_config.ppt_hide || !system || !window()) return;
    // Once minimised, the board fails this test, so later ticks do not repeat the step.
    if ((window()->show_state() & 1) == 0) return;  // odd: shown normally or maximised
    std::uint32_t handle = 0;
    int state = wb::SHOW_STATE_HIDDEN;
    if (!system->find_window("screenClass", &handle, &state) || (state & 1) == 0) return;
    window()->show(wb::Show::Minimize);
    system->raise_window(handle);
}

// ---- objects

int app_create_objects() {
    // Returns 1 with all objects handed to g_globals, or 0 with none of them kept.
    g_globals = app_globals{};
    app_read_settings();
    g_queue = app_notify_queue{};
    g_globals.ui_mode = 0;
    g_globals.board_sub_mode = 0;
    app_ui().board_sub_mode = 0;
    // Each object is kept here until every step has succeeded, so that a failed start destroys what
    // was made (in the reverse order, by the members' order).
    struct made {
        std::unique_ptr<board::kest_copyscreen> capture;
        std::unique_ptr<board::kest_desktop> desktop;
        std::unique_ptr<board::kest_file> document;
        std::unique_ptr<app_board> board_object;
        std::unique_ptr<app_win_manager> panels;
    } m;
    m.capture = std::make_unique<board::kest_copyscreen>(g_capture_host, nullptr);
    m.capture->init();
    if (app_var().capture_wait_ms > 0) m.capture->set_hide_wait_ms(app_var().capture_wait_ms);
    // The main window does not exist yet, so nothing needs hiding for this capture.
    if (g_settings.white_board == 0 && !m.capture->capture(false))
        platform::debug_output("quillbox: the screen could not be captured; the board starts white");
    m.desktop = std::make_unique<board::kest_desktop>();
    m.desktop->init();
    board::document_setup setup;
    const board::kest_desktop* desk = m.desktop.get();
    // The view keeps a plain pointer to the desktop, so the desktop must outlive the document. The
    // order of the members above and of the deletes in app_destroy_objects both ensure that.
    setup.make_view = [desk] { return board::make_file_canvas(desk, &g_notify); };
    setup.notify = &g_notify;
    setup.screen_width = app_screen_size().width;
    setup.screen_height = app_screen_size().height;
    setup.file_text = file_text;
    // A limit of 0 in the variant leaves the value that document_setup starts with.
    if (app_var().undo_total_limit > 0) setup.undo_total_limit = app_var().undo_total_limit;
    if (app_var().undo_capacity > 0) setup.undo_capacity = app_var().undo_capacity;
    setup.writer = app_var().document_writer;
    m.document = std::make_unique<board::kest_file>(std::move(setup));
    if (!m.document->init()) {
        platform::debug_output("quillbox: the document could not be made");
        g_globals = app_globals{};
        return 0;
    }
    if (g_settings.white_board == 0 && m.capture->capture() && m.document->pages())
        m.document->pages()->set_page_background(m.capture->capture());
    // A borrowed pointer, which app_destroy_objects clears before it deletes the document.
    m.capture->set_document(m.document.get());
    m.board_object = g_board_maker ? g_board_maker() : std::make_unique<app_board>();
    m.panels = std::make_unique<app_win_manager>();
    auto layer = kest_make_layer_panel();
    auto fun = kest_make_fun_panel(!app_var().single_tool_panel);
    if (!layer || !fun) {
        platform::debug_output("quillbox: a panel skin is missing");
        g_globals = app_globals{};
        return 0;
    }
    app_win_node* layer_node = m.panels->add(std::move(layer));
    layer_node->enabled = g_settings.page_list_shown != 0;
    if (!kest_attach_layer(layer_node->panel.get())) {
        platform::debug_output("quillbox: the page list cannot be made");
        g_globals = app_globals{};
        return 0;
    }
    m.panels->add(std::move(fun));
    // No step below returns a failure, so ownership can pass to g_globals; from here
    // app_destroy_objects is responsible for the deletes.
    g_globals.capture = m.capture.release();
    g_globals.back_buffer = m.desktop.release();
    g_globals.document = m.document.release();
    g_globals.board = m.board_object.release();
    g_globals.panels = m.panels.release();
    g_queue = app_notify_queue{};
    // From here app_notify_post accepts entries; whatever was posted during the construction has
    // been dropped.
    g_globals.ready = true;
    app_ui().ready = true;
    app_hotspot().init();
    // The page list shows the document it could not see while it was being made.
    if (kest_layer* layer = kest_layer_of(g_globals.panels)) layer->update_buttons(true);
    if (app_var().touch_and_pen_input)
        app_create_input_state(system_(), &g_input_host, g_config.color_same != 0);
    app_cursor_create();
    // The board's side gets borrowed pointers only. They are valid while ready is set and are
    // cleared before the objects go.
    board::board_services& shared = board::board_app();
    shared.document = g_globals.document;
    shared.desktop = g_globals.back_buffer;
    shared.panels = g_globals.panels;
    shared.notify = &g_notify;
    shared.shell = &g_board_shell;
    return 1;
}

// A second call, or one after a failed start, does nothing. Clearing ready first makes the queue
// refuse posts from objects that are being destroyed.
void app_destroy_objects() {
    if (!g_globals.ready) return;
    g_globals.ready = false;
    app_ui().ready = false;
    app_hotspot().destroy();
    // The function panel is closed while the document, the view and the shared services still
    // exist.
    if (g_globals.board) g_globals.board->switch_panel(-1);
    board::board_services& shared = board::board_app();
    shared.document = nullptr;
    shared.desktop = nullptr;
    shared.panels = nullptr;
    shared.notify = nullptr;
    shared.shell = nullptr;
    delete g_globals.panels;
    g_globals.panels = nullptr;
    delete g_globals.board;
    g_globals.board = nullptr;
    // The capture outlives the document, so its pointer to it has to go first.
    if (g_globals.capture) g_globals.capture->set_document(nullptr);
    delete g_globals.document;
    g_globals.document = nullptr;
    app_cursor_destroy();
    // Deleted after the document, whose view points to it.
    delete g_globals.back_buffer;
    g_globals.back_buffer = nullptr;
    delete g_globals.capture;
    g_globals = app_globals{};
    app_destroy_input_state();
    g_queue = app_notify_queue{};
    raster::dib_free(g_color_back);
    g_color_back = nullptr;
    app_mask_free(g_color_mask);
    g_color_mask = nullptr;
    // Last, because it also resets the settings, which the objects above could still read or
    // change until now.
    app_write_settings();
}

// Releases what app_load_config and app_create_main_window made. It does not touch the objects, so
// it also serves when they could not be created.
void app_exit_cleanup() {
    // Must run before g_config is reset, since the reset would mark a hidden cursor as shown.
    app_show_system_cursor();
    if (const std::uint32_t handle = keyboard_window()) system_()->close_window(handle);
    app_free_role_fonts();
    delete g_config.texts;
    // Resetting this before the window makes window() return null while the window is being
    // destroyed.
    g_config = app_config{};
    g_window.reset();
    g_instance.reset();
}

int app_create_main_window() {
    wb::System* system = system_();
    if (!system) return 0;
    wb::WindowOptions options;
    options.window_class = app_var().window_class;
    options.title = g_config.title;
    options.full_screen = true;
    // The window reports to g_proc, and WM_CREATE attaches it to the document and panels, so these
    // have to exist by now.
    g_window = system->create_window(g_proc, options);
    if (!g_window) return 0;
    g_window->show(wb::Show::Show);
    g_window->update_now();
    return 1;
}

// ---- the window procedure

std::intptr_t app_main_wndproc(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) {
    const bool routed = g_globals.ui_mode == 0 || g_globals.ui_mode == 1;
    // Most cases end with this call; a nonzero result means that a notification changed something
    // and the window should be updated at once.
    auto run = [&] { return routed ? app_notify_run() : 0; };
    // Decoded for each message, but meaningful only for the mouse messages.
    const int x = wb::point_x(lparam), y = wb::point_y(lparam);
    switch (msg) {
        case wb::WM_CREATE:
            if (window()) {
                window()->set_timer(TIMER_FRAME, app_var().frame_timer_ms);
                if (g_config.ppt_hide) window()->set_timer(TIMER_SLIDESHOW, 200);
            }
            app_start_input(window());
            app_on_create();
            return 0;
        case wb::WM_DESTROY:
            if (system_()) system_()->quit(0);
            return 0;
        case wb::WM_ACTIVATE:
            // The low word holds the activation state, 0 for inactive; the high word tells whether
            // the window is minimised and must not count.
            g_config.window_active = (wparam & 0xFFFF) != 0;
            app_show_system_cursor();
            return 0;
        case wb::WM_CLOSE:
            // The window is not taken from under a running dialog; the close follows its end.
            if (app_ui().modal) {
                // A close without a question wins over one that asks: after 1 and then 0, or 0 and
                // then 1, the result is 0. From -1, a request that asks gives 1.
                g_deferred_close = g_deferred_close == 0 ? 0 : static_cast<int>(wparam != 0);
                return 0;
            }
            // The window is tested again because the exit question may have run for a while. Its
            // timers are stopped before it is destroyed.
            if (app_on_close(wparam != 0) && window()) {
                if (g_config.ppt_hide) window()->kill_timer(TIMER_SLIDESHOW);
                window()->kill_timer(TIMER_FRAME);
                window()->destroy();
            }
            return 0;
        case wb::WM_ACTIVATEAPP:
            app_on_activate_app(wparam != 0);
            app_reset_trackers();
            return 0;
        case wb::WM_DEVICECHANGE:
            // With one colour shared by all pens, changes of the pen devices do not matter.
            if (!g_config.color_same) {
                app_on_device_change(window(), wparam);
                run();
            }
            return 0;
        case platform::touch::WM_TOUCH:
            app_on_touch(window(), wparam, lparam);
            return 0;
        case WM_HPR_PEN_DATA:
            app_on_pen_message(window(), wparam, lparam);
            return 0;
        case wb::WM_DISPLAYCHANGE:
            if (window()) {
                // An empty client area means a minimised window; it is shown and maximised first
                // so that the resize has something to work on.
                if (window()->client_rect().empty()) {
                    window()->show(wb::Show::Show);
                    window()->show(wb::Show::Maximize);
                }
                // The board keeps covering the whole primary screen, so that client and screen
                // positions stay equal after a change of resolution.
                if (system_() && g_globals.ui_mode == 0) {
                    const wb::Rect screen = system_()->primary_screen();
                    if (!screen.empty()) {
                        // Set before the window moves, so that code reacting to the move already
                        // finds the new screen size.
                        app_set_screen_size({screen.right - screen.left, screen.bottom - screen.top});
                        window()->set_geometry(screen);
                    }
                }
                // Posted, so that app_on_resize runs after this message and reads the window's
                // final size.
                window()->post(WMU_RESIZE, 0, 0);
            }
            return 0;
        case wb::WM_KEYDOWN:
        case wb::WM_KEYUP: {
            int taken = 0;
            if (g_globals.ui_mode == 0 && !app_ui().modal && g_globals.board) {
                app_cursor_key(static_cast<std::uint32_t>(wparam), msg == wb::WM_KEYDOWN);
                taken = g_globals.board->key(static_cast<std::uint32_t>(wparam), msg == wb::WM_KEYDOWN);
            }
            // run() stands first so that the queue is emptied even when the board took the key.
            if (run() || taken) update_window();
            return 0;
        }
        case wb::WM_TIMER:
            app_on_timer(static_cast<std::uint32_t>(wparam));
            return 0;
        case wb::WM_LBUTTONDOWN: {
            app_ui().button_down = true;
            const int taken = g_globals.ui_mode == 0 ? app_board_down(x, y) : 0;
            if (run() || taken) update_window();
            return 0;
        }
        case wb::WM_MOUSEMOVE:
            if (g_globals.ui_mode == 0) app_board_move(x, y);
            if (run()) update_window();
            return 0;
        case wb::WM_LBUTTONUP:
            app_ui().button_down = false;
            if (g_globals.ui_mode == 0) app_board_up(x, y);
            if (run()) update_window();
            return 0;
        case wb::WM_LBUTTONDBLCLK:
            if (g_globals.ui_mode == 0 && !app_ui().modal) {
                // A double click goes to the panels and then, whatever they did with it, to a
                // board with an open function panel.
                if (g_globals.panels) g_globals.panels->dblclk(window(), x, y);
                if (board_takes_pointer() && g_globals.board->has_panel()) g_globals.board->dblclk(x, y);
            }
            if (run()) update_window();
            return 0;
        // Lets other code ask for a queue run outside its own call; the first paint uses it.
        case WMU_RUN_NOTIFY:
            if (run()) update_window();
            return 0;
        case WMU_RESIZE:
            app_on_resize();
            return 0;
        case WM_BOARD_SETMODE:
            // Nonzero means white board, 0 the desktop as background.
            if (g_globals.ui_mode == 0) app_set_white_mode(static_cast<int>(wparam));
            run();
            invalidate_all();
            return 0;
        default:
            return 0;
    }
}

// Draws from the bottom up, so the order of the calls is the order of the layers: page, board
// overlay, panels, cursor, then the window layers, the hint bubbles and the cursor's second pass.
void app_on_paint(const app_rect& requested) {
    app_rect update = requested;
    // After an attach the buffer's old contents no longer count, so the update grows to the whole
    // client area once.
    if (g_globals.full_repaint && window()) {
        const wb::Rect c = window()->client_rect();
        update = app_rect{c.left, c.top, c.right, c.bottom};
        g_globals.full_repaint = false;
    }
    raster::packed_dib* buffer = app_back_buffer();
    if (g_globals.ui_mode == 0 && buffer) {
        const raster::RECT r{update.left, update.top, update.right, update.bottom};
        // Without pages there is nothing to draw from, and the area becomes white instead of
        // keeping old pixels.
        if (g_globals.document && g_globals.document->pages() && g_globals.document->pages()->count() > 0)
            g_globals.document->repaint_rect(&r);
        else
            raster::dib_fill(buffer, 0xFFFFFF, &r);
        if (g_globals.board) g_globals.board->paint_overlay(buffer, update);
        if (g_globals.panels) g_globals.panels->paint_buffer(update, buffer);
        app_cursor_paint(buffer, update, false);
        // The window surface is the composed back buffer on this platform. On it the function panel's
        // window paint goes first, under the board's hint bubble and the panels.
        if (g_globals.board) g_globals.board->paint_window(buffer, update);
        // Owner id 0 selects the board's own bubble; the loop below passes each enabled panel's
        // frame id to draw that panel's bubble.
        app_hotspot().paint(buffer, 0, 0, &update);
        if (g_globals.panels) {
            g_globals.panels->paint_window(buffer, buffer, update);
            // A panel's bubble goes over the panels (they are drawn together into one image here).
            for (int i = 0; i < g_globals.panels->count(); ++i)
                if (app_win_node* n = g_globals.panels->node_at(i); n && n->enabled && n->panel->frame())
                    app_hotspot().paint(buffer, 0, n->panel->frame()->id, &update);
        }
        app_cursor_paint(buffer, update, true);
    }
    if (g_globals.first_paint) {
        g_globals.first_paint = false;
        // Posted instead of run here, because handlers may invalidate and update the window, which
        // must not happen in the middle of a paint.
        if (window()) window()->post(WMU_RUN_NOTIFY, 0, 0);
    }
}

// ---- entry

int app_start(wb::System& system, const std::string& command_line) {
    // The system has to be set first, since everything below reaches it through system_(). The
    // screen size follows because the document is set up with it.
    app_set_system(&system);
    const wb::Rect screen = system.primary_screen();
    app_set_screen_size({screen.right - screen.left, screen.bottom - screen.top});
    if (!app_parse_command_line(command_line)) return 0;
    if (!app_init_instance()) {
        // Gives up the claim, so that a later start is not turned away by one that failed.
        g_instance.reset();
        return 0;
    }
    return 1;
}

// The objects go first: the document takes its texts from the configuration, which the cleanup
// deletes. The settings are saved in the first step.
void app_finish() {
    app_destroy_objects();
    app_exit_cleanup();
}

// Returns 1 whenever the program did not start, which includes a command line that only closes the
// running instance and a start handed over to it.
int app_main(wb::System& system, const std::string& command_line) {
    if (!app_start(system, command_line)) return 1;
    system.run();
    app_finish();
    return 0;
}
