#pragma once
// The device as the main dialog sees it until the full preparation sequence takes its place: it opens
// the touch device's port, keeps it open while the device is there and tells the tray.

#include <memory>

#include "devshell/main_dlg.h"
#include "devshell/shell_ports.h"
#include "engine/cmos_file.h"
#include "engine/device_profile.h"
#include "engine/hid_port.h"

namespace devshell {

class BasicDevice final : public DevicePort {
public:
    BasicDevice(platform::HidBackend& backend, const std::filesystem::path& program_folder);
    void attach(CMainDlg& dialog) { m_dialog = &dialog; }

    int OpenAndPrepare() override;
    int RestartDevice() override;
    void Recalibrate() override {}
    void RemapUserArea() override {}
    int Open() override { return m_port.Open(); }
    void ClosePort() override { (void)m_port.Close(); }
    bool IsDevicePresent() override { return m_port.IsPresent() == 1; }
    bool ThreadsRunning() override { return false; }
    void StopThreads() override {}
    void Reopen() override {}
    void SetForceOpen() override { m_force = true; }
    void RunAlignment() override {}
    bool AlignmentWindowOpen() override { return false; }
    void CloseAlignmentWindow() override {}
    // The product id of the device opened last, for the About box.
    std::uint16_t product_id() const { return m_port.product_id(); }

private:
    CDeviceProfile m_profile;
    CCmosFile m_cmos;
    CHidPort m_port;
    CMainDlg* m_dialog = nullptr;
    bool m_force = true;
    bool m_known = false;
};

}  // namespace devshell
