#pragma once
// What the main dialog needs from the world, each behind a small interface: the tray, the device and its
// preparation, other programs, the autostart entry and the modal dialogs. The program wires the real ones
// (Qt, the engine); tests wire recorders.

#include <filesystem>
#include <string>
#include <vector>

namespace devshell {

enum class BalloonKind { None, Information, Warning };

struct TrayUpdate {
    std::filesystem::path icon;
    unsigned flags = 0;      // TRAY_ICON, TRAY_TIP, TRAY_BALLOON
    std::u16string tip;      // at most 127 units
    std::u16string balloon;  // at most 255 units
    BalloonKind balloon_kind = BalloonKind::None;
};

struct TrayMenuItem {
    int id = 0;
    std::u16string text;  // plain text, shown as it stands
    std::filesystem::path icon;
    bool separator = false;
};

struct TrayMenu {
    std::vector<TrayMenuItem> items;
    int width = 0;  // from the language file; 0 when missing or not a number (the tray then fits the texts)
    std::filesystem::path strip;  // the side strip bitmap
};

class TrayPort {
public:
    virtual ~TrayPort() = default;
    [[nodiscard]] virtual bool add(const TrayUpdate& update) = 0;
    [[nodiscard]] virtual bool modify(const TrayUpdate& update) = 0;
    virtual void remove() = 0;
    // Shows the menu at the cursor and returns the chosen command, 0 for none.
    virtual int show_menu(const TrayMenu& menu) = 0;
};

// The device object and the preparation steps the dialog drives. The results of OpenAndPrepare: 1 reading
// started; 0 stopped (the user was told); -1 failed, may be retried; -2 listed but not openable yet.
class DevicePort {
public:
    virtual ~DevicePort() = default;
    virtual int OpenAndPrepare() = 0;
    virtual int RestartDevice() = 0;  // 1 on success
    virtual void Recalibrate() = 0;
    virtual void RemapUserArea() = 0;
    virtual int Open() = 0;  // the device object's own open: 1 opened
    virtual void ClosePort() = 0;
    virtual bool IsDevicePresent() = 0;
    virtual bool ThreadsRunning() = 0;
    virtual void StopThreads() = 0;
    virtual void Reopen() = 0;
    virtual void SetForceOpen() = 0;
    virtual void RunAlignment() = 0;
    virtual bool AlignmentWindowOpen() = 0;
    virtual void CloseAlignmentWindow() = 0;  // sends it 1026 and clears the engine's alignment window
};

class ProcessPort {
public:
    virtual ~ProcessPort() = default;
    [[nodiscard]] virtual bool start_whiteboard(const std::filesystem::path& program) = 0;
    virtual bool whiteboard_started() const = 0;
    virtual bool whiteboard_running() = 0;
    virtual void end_whiteboard() = 0;
    [[nodiscard]] virtual bool start_program(const std::string& program,
                                             const std::vector<std::string>& args) = 0;
    [[nodiscard]] virtual bool open_document(const std::filesystem::path& file) = 0;
    // The full path of a program on PATH, or empty.
    virtual std::string find_program(const std::string& name) = 0;
};

class AutostartPort {
public:
    virtual ~AutostartPort() = default;
    [[nodiscard]] virtual bool add(const std::filesystem::path& program) = 0;
    [[nodiscard]] virtual bool remove() = 0;
};

class DialogPort {
public:
    virtual ~DialogPort() = default;
    virtual void about() = 0;
};

}  // namespace devshell
