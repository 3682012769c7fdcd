#pragma once
// The one-page set-up wizard: a picture of where the device's two laser beams must hit the screen, three
// hints, and Back (never enabled on the only page), Next and Cancel. While the page shows, a red "<=" and
// "=>" mark the left and right screen edges; they go when the wizard ends.

#include <string>

namespace platform::qt {

struct WizardTexts {
    std::u16string caption, back, next, cancel;
    std::u16string hint3, hint4, hint5;  // the page's three hints, in the order shown
};

struct WizardLook {
    std::string picture;        // the page's picture
    bool half_desktop = false;  // centre on the left half of the desktop (two monitors side by side)
    // When set, the wizard and its edge marks are saved as a screenshot of the whole screen once they
    // show, and the wizard then goes on by itself with Next (for checks of what the user sees).
    std::string screenshot;
};

// 1 when the user went on with Next; 0 for Cancel or a closed window.
int run_setup_wizard(const WizardTexts& texts, const WizardLook& look);

}  // namespace platform::qt
