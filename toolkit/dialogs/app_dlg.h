#pragma once
// The whiteboard's drawn modal dialogs: a dialog is one drawn control over a copy of the board
// picture behind it (its backdrop: the board, the skin through its mask, the title), run modally over
// the main window. app_dlg_manager lists the dialogs that run, by dialog id; a dialog whose id is
// already listed is not run a second time.

#include <cstdint>

#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"
#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_containers.h"
#include "wbkit/base/app_geometry.h"
#include "wbkit/panels/app_win.h"
#include "wbkit/widgets/app_skin.h"

constexpr int APP_DLG_MSG = 2;  // dialog ids, the manager's keys
constexpr int APP_DLG_COLOR = 3;
constexpr int APP_DLG_CONTROL_MSG = 102;
constexpr int APP_DLG_CONTROL_COLOR = 103;
constexpr std::uint32_t WMU_DLG_CLOSE = 1225;  // wparam 1: Enter (yes), 0: Escape (no)
constexpr std::uint32_t APP_DLG_TIMER = 1;     // 50 ms
constexpr std::size_t APP_DLG_TITLE_CHARS = 128;
// A dialog that could not be shown (its skin is missing, or a dialog of its id already runs).
constexpr int APP_DLG_NOT_SHOWN = platform::wb::DIALOG_NOT_SHOWN;

// Where dialogs run: the program installs the Qt host and chooser, tests their fakes. Without a host
// no drawn dialog shows; without a chooser no file dialog does.
void app_set_dialog_host(platform::wb::DialogHost* host);
platform::wb::DialogHost* app_dialog_host();
void app_set_file_chooser(platform::wb::FileChooser* chooser);
platform::wb::FileChooser* app_file_chooser();

class app_dlg_class : public platform::wb::DialogProc {
public:
    app_dlg_class() = default;
    ~app_dlg_class() override;
    app_dlg_class(const app_dlg_class&) = delete;
    app_dlg_class& operator=(const app_dlg_class&) = delete;

    // "Rdlg\msg\back.jpg" with its mask "Rdlg\msg\backa.bmp" (owned), centred, dialog id 2; 0 when a
    // part is missing.
    int set_default_skin(platform::wb::Window* parent);
    // The caller's skin (kept by the caller), centred, dialog id 3; 0 when a part is null.
    int set_skin(raster::packed_dib* picture, app_mask* sprite, platform::wb::Window* parent);
    void set_title(const char* text, int left, int top, int right, int bottom);
    // The dialog's rectangle in the parent's client coordinates; empty unless ready with a parent.
    app_rect get_rect() const;
    // Moves the running dialog to its rectangle and repaints it.
    void place();
    // When flagged: the backdrop afresh from the picture behind the dialog.
    void rebuild_backdrop();
    void set_rebuild() { m_rebuild = true; }
    void set_parent(platform::wb::Window* parent) { m_parent = parent; }

    // Slots. The picture behind the dialog: the whiteboard's back buffer when it has one.
    virtual const raster::packed_dib* backdrop_dc();
    virtual int hint_at(int x, int y, app_hint& out) {
        (void)x, (void)y, (void)out;
        return 0;
    }
    virtual int down(int x, int y) {
        (void)x, (void)y;
        return 0;
    }
    virtual int move(int x, int y) {
        (void)x, (void)y;
        return 0;
    }
    virtual int up(int x, int y) {
        (void)x, (void)y;
        return 0;
    }
    virtual int timer() { return 0; }
    virtual void paint(raster::packed_dib* buffer, const app_rect& update) { (void)buffer, (void)update; }
    // Whether Enter and Escape may end the dialog yet (the colour dialog waits for its boxes).
    virtual bool set_up() const { return true; }
    // The Enter/Escape answer on its way to the dialog's own buttons (1 yes, 0 no).
    virtual void close_request(int yes);

    // Event entries of the control; each returns whether something changed.
    int on_down(int x, int y);
    int on_move(int x, int y);
    int on_up(int x, int y);
    int on_timer();
    int on_paint(const app_rect& update);
    // A command of the dialog's own buttons: 1 ends the dialog with 1, 2 with 0.
    virtual void command(int id);
    void invalidate(const app_rect* rect);

    // platform::wb::DialogProc
    void attach(platform::wb::DialogSurface* surface) override;
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t lparam) override;
    void on_paint(const platform::wb::Rect& update) override;

    bool ready() const { return m_ready; }
    int dialog_id() const { return m_dialog_id; }
    int control_id() const { return m_control_id; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const char* title() const { return m_title; }
    const raster::packed_dib* backdrop() const { return m_backdrop; }
    platform::wb::DialogSurface* surface() const { return m_surface; }
    platform::wb::Window* parent() const { return m_parent; }

protected:
    void free_skin();

    bool m_ready = false;
    platform::wb::Window* m_parent = nullptr;
    platform::wb::DialogSurface* m_surface = nullptr;
    int m_control_id = 0;
    int m_dialog_id = 0;
    bool m_owns_skin = false;
    raster::packed_dib* m_picture = nullptr;
    app_mask* m_sprite = nullptr;
    app_anchor m_anchor_x, m_anchor_y;
    int m_width = 0, m_height = 0;
    bool m_centre_x = false, m_centre_y = false;
    char m_title[APP_DLG_TITLE_CHARS] = {};
    app_rect m_title_rect;
    raster::packed_dib* m_backdrop = nullptr;
    raster::packed_dib* m_buffer = nullptr;
    bool m_rebuild = false;
};

class app_dlg_manager {
public:
    // The first listed dialog with the id, or null.
    app_dlg_class* find(int id, int* index = nullptr) const;
    int add(app_dlg_class* dialog);
    // Unlists the dialog with the id; the modal state it entered is left.
    void remove(int id);
    // Every listed dialog gets the window as its parent and is placed afresh.
    void reattach(platform::wb::Window* window);
    int hint_at(int id, int x, int y, app_hint& out) const;
    int count() const { return m_list.count(); }

private:
    app_queue m_list{sizeof(app_dlg_class*)};
};

app_dlg_manager& app_dialogs();

// The run of a drawn dialog already set up: listed, the modal state entered, shown over the parent
// until it ends, unlisted. Its result, or APP_DLG_NOT_SHOWN (logged) without a host or parent, or
// when a dialog of its id already runs.
int app_dlg_run(app_dlg_class& dialog, platform::wb::Window* parent);
