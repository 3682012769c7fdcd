#pragma once
// Modal dialogs of the whiteboard: a drawn dialog is a surface over the main window with its own
// client coordinates, pixels, mouse, keys and timers, run in a nested loop until it ends; the file
// chooser is the system's open and save dialog. Input to the main window is held back while either
// runs; its painting and timers go on. The Qt implementation is in wb_dialogs_qt.cpp, an in-memory
// one for tests in wb_dialogs_fake.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/whiteboard/wb_platform.h"

namespace platform::wb {

constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_COMMAND = 0x0111;  // from an edit box: wparam (notification << 16) | box id
constexpr std::uint32_t EN_UPDATE = 0x0400;

// A single-line edit box of a dialog, in dialog client coordinates.
struct EditSpec {
    int id = 0;
    Rect rect;
    int max_chars = 0;  // what the user may type; 0: no limit
    FontSpec font;
    std::uint32_t text_colour = 0;         // 0x00BBGGRR
    std::uint32_t back_colour = 0xFFFFFF;  // 0x00BBGGRR
};

// What a running dialog may ask of its surface.
class DialogSurface {
public:
    virtual ~DialogSurface() = default;
    virtual Rect client_rect() const = 0;  // (0, 0, width, height)
    // Moves the dialog to a rectangle in the parent's client coordinates.
    virtual void set_geometry(const Rect& rect) = 0;
    // The dialog's pixels (24-bit bottom-up rows); the owner keeps them alive while they are shown.
    virtual void set_back_buffer(const PixelRows& rows) = 0;
    virtual void invalidate(const Rect* rect) = 0;  // null: all
    virtual void update_now() = 0;
    // Queued for the dialog behind what is already waiting.
    virtual void post(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    virtual void set_timer(std::uint32_t id, TickMs period_ms) = 0;
    virtual void kill_timer(std::uint32_t id) = 0;
    // The run returns `result` once the message being handled is done.
    virtual void end(int result) = 0;

    // Edit boxes, by id. Every change of a box's text, typed or set, reaches the dialog at once as
    // WM_COMMAND (EN_UPDATE); Enter and Escape typed in a box reach it as WM_KEYDOWN, and Tab moves to
    // the next box in the order they were made. false when the box cannot be made or the id is taken.
    virtual bool create_edit(const EditSpec& spec) = 0;
    virtual void destroy_edit(int id) = 0;
    virtual std::string edit_text(int id) const = 0;  // empty for no such box
    // Replaces the text, cut to the box's limit; the caret goes to its end.
    virtual void set_edit_text(int id, const std::string& text) = 0;
    // The keyboard focus to the box, with all its text selected.
    virtual void focus_edit(int id) = 0;
};

// The dialog's side. Messages: WM_CREATE first, then WM_LBUTTONDOWN / WM_MOUSEMOVE / WM_LBUTTONUP
// (dialog client coordinates), WM_KEYDOWN (virtual-key code; Enter and Escape among them), WM_TIMER,
// WM_SETFOCUS (the dialog itself got the keyboard focus), WM_COMMAND from its edit boxes, what was
// posted, and WM_DESTROY last.
class DialogProc {
public:
    virtual ~DialogProc() = default;
    virtual void attach(DialogSurface* surface) = 0;  // before WM_CREATE; null after WM_DESTROY
    virtual std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) = 0;
    // Fills the back buffer for the update rectangle; the surface presents it after.
    virtual void on_paint(const Rect& update) = 0;
};

constexpr int DIALOG_NOT_SHOWN = -1;

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Runs `proc` at `rect` (the parent's client coordinates) until it ends; its result, or
    // DIALOG_NOT_SHOWN when the dialog cannot be shown over this parent.
    virtual int run(Window& parent, const Rect& rect, DialogProc& proc) = 0;
};

struct FileFilter {
    std::string description;  // "JPG(*.jpg)"
    std::string pattern;      // "*.jpg"; "*.*" means every file
};

struct FileRequest {
    bool save = false;  // false: open an existing file
    std::string title;  // empty: the chooser's own
    std::vector<FileFilter> filters;
    int filter_index = 1;  // counted from 1
    std::string folder;
    std::string file_name;
    // Called when the user confirms `typed` under filter `index`: the path to give back, or empty to
    // refuse it (the chooser stays open). A save chooser asks before it gives back an existing file.
    std::function<std::string(const std::string& typed, int index)> accept;
};

struct FileAnswer {
    std::string path;
    int filter_index = 1;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // 1 chosen (the answer filled), 0 cancelled, DIALOG_NOT_SHOWN when it cannot be shown.
    virtual int choose(Window* parent, const FileRequest& request, FileAnswer& answer) = 0;
};

// The Qt ones (library platform_whiteboard); they need the Qt system to exist.
std::unique_ptr<DialogHost> make_qt_dialog_host();
std::unique_ptr<FileChooser> make_qt_file_chooser();

}  // namespace platform::wb
