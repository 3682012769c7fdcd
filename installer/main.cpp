#include "installer/deployer_app.h"

int main() {
    CDeployerApp app;
    app.InitInstance();
    return app.exit_code();
}
