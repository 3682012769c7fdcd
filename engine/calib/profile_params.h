#pragma once
// The calibration and send-area parameters taken from the loaded device profile.

#include "engine/area/send_area.h"
#include "engine/calib/calib_types.h"
#include "engine/device_profile.h"

namespace engine {

CalibParams calib_params_from(const DeviceProfileValues& profile);
AreaParams area_params_from(const DeviceProfileValues& profile);

}  // namespace engine
