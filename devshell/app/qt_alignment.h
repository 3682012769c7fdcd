#pragma once
// The alignment window and the set-up wizard on the screen, for the device preparation.

#include "devshell/device_prep.h"
#include "devshell/main_dlg.h"
#include "platform/qt/qt_message_loop.h"

namespace devshell {

class QtAlignmentUi final : public AlignmentUi {
public:
    QtAlignmentUi(platform::qt::QtMessageLoop& loop, CMainDlg& dialog) : m_loop(loop), m_dialog(dialog) {}
    int run_wizard() override;
    int run_window(const std::vector<engine::PixelPoint>& targets, const engine::PixelRect& area,
                   bool light_found, const std::function<void(platform::WindowId)>& opened,
                   std::vector<engine::PixelPoint>& samples) override;
    void program_error(const std::u16string& caption) override;

    // When set, a left click at a screen position is handed to it first; true means the device reports
    // the touch itself (the simulated device), so the click is no sample of its own.
    std::function<bool(int, int)> click_as_touch;
    // Whether a device is there to give the samples; a click is then no sample.
    std::function<bool()> device_present;

private:
    platform::qt::QtMessageLoop& m_loop;
    CMainDlg& m_dialog;
};

}  // namespace devshell
