#include "devshell/app/basic_device.h"

namespace devshell {

BasicDevice::BasicDevice(platform::HidBackend& backend, const std::filesystem::path& program_folder)
    : m_profile(program_folder), m_cmos(program_folder), m_port(backend, m_profile, m_cmos) {}

int BasicDevice::OpenAndPrepare() {
    // A port left open on a device that has gone is closed first, so its absence is seen.
    if (m_port.IsOpen() && m_port.IsPresent() != 1) (void)m_port.Close();
    const int opened = m_port.Open();
    if (opened == OPEN_NOT_READY) return -2;
    const bool present = opened == 1 || m_port.IsOpen();
    // An unchanged presence needs no new tip unless a run is forced.
    if (m_known && !m_force && present == m_dialog->device_present) return present ? 1 : 0;
    m_known = true;
    m_force = false;
    if (present) {
        m_dialog->device_present = true;
        m_dialog->ShowReadyTipOrRetry();
        return 1;
    }
    m_dialog->ReportDeviceFailureOrRetry();
    return 0;
}

int BasicDevice::RestartDevice() {
    (void)m_port.Close();
    return m_port.Open() == 1 ? 1 : 0;
}

}  // namespace devshell
