#pragma once
// The presentation assistant on the desktop: the bar and its edge button as layered windows, the slide
// show's windows and input through X11, the tools as programs that run beside this one. Created by the
// main dialog at its start and destroyed at its end.

#include <filesystem>
#include <functional>
#include <memory>

#include "devshell/assistant/ppt_tool_dlg.h"
#include "platform/clock.h"
#include "platform/qt/qt_message_loop.h"

namespace devshell {

class AssistantWindows {
public:
    AssistantWindows(std::filesystem::path program_folder, platform::qt::QtMessageLoop& loop,
                     platform::Clock& clock, std::function<bool()> assistant_flag);
    ~AssistantWindows();
    AssistantWindows(const AssistantWindows&) = delete;
    AssistantWindows& operator=(const AssistantWindows&) = delete;

    CPPTToolDlg& bar();
    // The window the bar's timers and the display and resume messages go to.
    platform::WindowId window() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace devshell
