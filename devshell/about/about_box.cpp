#include "devshell/about/about_box.h"

#include "devshell/about/about_dlg.h"
#include "devshell/glass/glass_dialog.h"
#include "platform/qt/overlay/about_window.h"

namespace devshell {

int run_about_box(platform::qt::QtMessageLoop& loop, platform::Clock& clock, const AboutBoxInput& input,
                  bool& window_open) {
    CAboutDlg about(window_open);
    if (!about.OnInitDialog()) return 0;
    const AboutTexts t = about_texts(input.lang, input.version, input.product_id);
    platform::qt::AboutWindow window({t.title, t.program, t.copyright, t.ok, t.version, t.device});

    CGlassDialog glass(loop, clock);
    glass.set_window(loop.add_window(glass));
    glass.set_alpha = [&window](int alpha) { window.set_alpha(alpha); };
    glass.flush = [&window] { window.flush(); };
    glass.end_dialog = [&window](int code) { window.end(code); };
    window.on_created = [&glass] { glass.OnCreate(); };
    window.on_fade_out = [&glass] { glass.StartFadeOut(); };

    const int code = window.exec();
    glass.DestroyWindow();
    loop.remove_window(glass.window());
    return code;
}

}  // namespace devshell
