#pragma once
// The About box as the tray menu opens it: modal, fading in, its texts from the current language file.

#include <cstdint>
#include <optional>
#include <string>

#include "devshell/lang_lookup.h"
#include "platform/clock.h"
#include "platform/qt/qt_message_loop.h"

namespace devshell {

struct AboutBoxInput {
    const LangLookup& lang;
    std::string version;                      // the "Version" setting
    std::optional<std::uint16_t> product_id;  // of a present device
};

// Runs the box until it is closed. It ends at once while another window holds `window_open`, which it
// holds itself while it is shown. The dialog's code: 1 for OK (or the end of the fade-out), else 0.
int run_about_box(platform::qt::QtMessageLoop& loop, platform::Clock& clock, const AboutBoxInput& input,
                  bool& window_open);

}  // namespace devshell
