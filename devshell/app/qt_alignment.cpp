#include "devshell/app/qt_alignment.h"

#include <cstdlib>

#include "devshell/align_screen.h"
#include "platform/qt/align_window.h"
#include "platform/qt/setup_wizard.h"
#include "platform/qt/tray.h"

namespace devshell {
namespace {

// The window's logic draws through this onto the Qt window.
class WindowCanvas final : public AlignCanvas {
public:
    explicit WindowCanvas(platform::qt::AlignWindow*& window) : m_window(window) {}
    void draw(const AlignScene& s) override {
        if (!m_window) return;
        m_window->draw({s.anchor_shown, static_cast<int>(s.anchor_x), static_cast<int>(s.anchor_y),
                        s.pen_shown, s.pen_x, s.pen_y});
    }
    void end(int result) override {
        if (m_window) m_window->end(result);
    }

private:
    platform::qt::AlignWindow*& m_window;
};

}  // namespace

int QtAlignmentUi::run_wizard() {
    // Another modal window is open: this wizard ends at once.
    if (m_dialog.window_open) return 0;
    m_dialog.window_open = true;
    const LangLookup& lang = m_dialog.lang();
    platform::qt::WizardTexts texts;
    texts.caption = lang.dialog("IDD_SETUP_WIZARD_NONE", {"CAPTION"})[0];
    texts.back = lang.text("IDS_WIBACK");
    texts.next = lang.text("IDS_WIZNEXT");
    texts.cancel = lang.text("IDS_CANCEL");
    const std::vector<std::u16string> hints = lang.dialog(
        "IDD_SETUP_WIZARD_OPENLASER", {"IDC_STATIC_HINT3", "IDC_STATIC_HINT4", "IDC_STATIC_HINT5"});
    texts.hint3 = hints[0];
    texts.hint4 = hints[1];
    texts.hint5 = hints[2];
    platform::qt::WizardLook look;
    look.picture = m_dialog.resource("wizard_laser.BMP").string();
    look.half_desktop = m_dialog.settings().display_mode == 1;
    if (const char* shot = std::getenv("TOUCHHOST_WIZARD_SCREENSHOT")) look.screenshot = shot;
    const int result = platform::qt::run_setup_wizard(texts, look);
    m_dialog.window_open = false;
    return result;
}

int QtAlignmentUi::run_window(const std::vector<engine::PixelPoint>& targets, const engine::PixelRect& area,
                              bool light_found, const std::function<void(platform::WindowId)>& opened,
                              std::vector<engine::PixelPoint>& samples) {
    platform::qt::AlignWindow* window = nullptr;
    WindowCanvas canvas(window);
    CAlignScreenDlg dlg(m_loop, canvas, targets, area);
    const platform::WindowId id = m_loop.add_window(dlg);
    dlg.set_window(id);
    dlg.set_clicks_take_samples(!(device_present && device_present()));

    platform::qt::AlignPictures pictures{m_dialog.resource("alignscreen.bmp").string(),
                                         m_dialog.resource("AnchorPen.bmp").string(),
                                         m_dialog.resource("MyPaint.bmp").string()};
    const std::u16string prompt = light_found ? m_dialog.lang().text("IDS_LIGHTONSCRREN") : std::u16string();
    platform::qt::AlignInput input;
    input.left_up = [this, &dlg, &area](int x, int y) {
        if (click_as_touch && click_as_touch(area.left + x, area.top + y)) return;
        dlg.OnLButtonUp(x, y);
    };
    input.right_up = [&dlg] { dlg.OnRButtonUp(); };
    input.escape = [&dlg] { dlg.OnEscape(); };
    platform::qt::AlignWindow on_screen({area.left, area.top, area.right, area.bottom}, pictures, prompt,
                                        std::move(input), m_dialog.lang().text("IDS_ALIGNHINT"));
    window = &on_screen;

    m_dialog.window_open = true;
    on_screen.show();
    dlg.OnInitDialog();
    opened(id);
    const int result = on_screen.run();
    window = nullptr;
    m_dialog.window_open = false;
    m_loop.remove_window(id);
    samples = dlg.samples();
    return result;
}

void QtAlignmentUi::program_error(const std::u16string& caption) {
    platform::qt::message_box(caption, u"Program Error", platform::qt::MessageKind::Critical);
    // The program ends here, through its ordinary exit (whiteboard ended, settings written), with code 0.
    m_dialog.OnExit();
}

}  // namespace devshell
