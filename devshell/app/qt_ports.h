#pragma once
// The main dialog's ports on the Qt platform layer.

#include <functional>
#include <memory>

#include "devshell/lang_lookup.h"
#include "devshell/shell_ports.h"
#include "platform/message.h"
#include "platform/qt/process.h"
#include "platform/qt/tray.h"

namespace devshell {

class QtTrayPort final : public TrayPort {
public:
    QtTrayPort(platform::MessageLoop& loop, platform::WindowId window);
    bool add(const TrayUpdate& update) override { return apply(update); }
    bool modify(const TrayUpdate& update) override { return apply(update); }
    void remove() override { m_tray.hide(); }
    int show_menu(const TrayMenu& menu) override;
    platform::qt::SystemTray& tray() { return m_tray; }

private:
    bool apply(const TrayUpdate& update);
    platform::qt::SystemTray m_tray;
};

class QtProcessPort final : public ProcessPort {
public:
    bool start_whiteboard(const std::filesystem::path& program) override;
    bool whiteboard_started() const override { return m_started; }
    bool whiteboard_running() override { return m_started && m_whiteboard.running(); }
    void end_whiteboard() override { m_whiteboard.terminate(); }
    // Told as soon as the whiteboard's process ends, before the watch's next turn.
    void on_whiteboard_ended(std::function<void()> handler) { m_whiteboard.on_finished(std::move(handler)); }
    bool start_program(const std::string& program, const std::vector<std::string>& args) override {
        return platform::qt::start_detached(program, args);
    }
    bool open_document(const std::filesystem::path& file) override {
        return platform::qt::open_document(file.string());
    }
    std::string find_program(const std::string& name) override { return platform::qt::find_on_path(name); }

private:
    platform::qt::ChildProcess m_whiteboard;
    bool m_started = false;
};

class QtDialogPort final : public DialogPort {
public:
    // `about_box` runs the About box (set once the main dialog exists).
    std::function<void()> about_box;
    void about() override {
        if (about_box) about_box();
    }
};

}  // namespace devshell
