#include "devshell/app/device_app.h"

int main(int argc, char** argv) {
    devshell::CDeviceApp app;
    return app.InitInstance(argc, argv);
}
