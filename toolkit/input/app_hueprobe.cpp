#include "hueprobe/hueprobe.h"
#include "toolkit/input/app_input.h"

app_pen_reader app_hueprobe_reader() {
    app_pen_reader r;
    r.is_device_exist = &HPRIsDeviceExist;
    r.start_read_data = &HPRStartReadData;
    r.stop_read_data = &HPRStopReadData;
    return r;
}
