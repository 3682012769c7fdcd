#include <cstdlib>

#include "installer/deployer_app.h"

int main() {
    // The dialog is never shown, so no display is needed: one that does not answer would end the
    // program before the driver script is started. A platform the caller chose is kept.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    CDeployerApp app;
    app.InitInstance();
    return app.exit_code();
}
