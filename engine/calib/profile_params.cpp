#include "engine/calib/profile_params.h"

namespace engine {
namespace {

engine::LensCoefficients widened(const ::LensCoefficients& c) {
    engine::LensCoefficients out{};
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = c[k];
    return out;
}

}  // namespace

CalibParams calib_params_from(const DeviceProfileValues& p) {
    CalibParams c;
    c.device_width = p.device_width;
    c.device_height = p.device_height;
    c.lens_centre_x = static_cast<float>(p.lens_centre_x);
    c.lens_centre_y = static_cast<float>(p.lens_centre_y);
    c.lens = widened(p.lens1);
    c.point_count = p.calib_point_count;
    c.area_factor_left = p.margin_left;
    c.area_factor_top = p.margin_top;
    c.area_factor_right = p.margin_right;
    c.area_factor_bottom = p.margin_bottom;
    c.target_margin_x = p.target_margin_x;
    c.target_margin_y = p.target_margin_y;
    return c;
}

AreaParams area_params_from(const DeviceProfileValues& p) {
    AreaParams a;
    a.device_width = p.device_width;
    a.device_height = p.device_height;
    a.lens_centre_x = static_cast<float>(p.lens_centre_x);
    a.lens_centre_y = static_cast<float>(p.lens_centre_y);
    a.lens = widened(p.lens2);
    a.light_dilation = p.light_dilation;
    a.area_dilation = p.area_dilation;
    return a;
}

}  // namespace engine
