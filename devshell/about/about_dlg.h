#pragma once
// The About box: its texts from the language file, the program version and the device line, and the
// main dialog's window-open flag, which only one such window at a time may hold.

#include <cstdint>
#include <optional>
#include <string>

#include "devshell/lang_lookup.h"

namespace devshell {

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDC_STATIC_PROGRAM = 1018;
constexpr int IDC_STATIC_COPYRIGHT = 1019;
constexpr int IDC_STATIC_VERSION = 1020;
constexpr int IDC_STATIC_DEVICE = 1039;
constexpr int IDC_FADE_OUT = 1044;  // the hidden button that fades the box out
constexpr int IDC_OK = 1;

struct AboutTexts {
    std::u16string title;
    std::u16string program;    // 1018
    std::u16string copyright;  // 1019
    std::u16string ok;         // button 1
    std::u16string version;    // 1020
    std::u16string device;     // 1039
};

// "Device Version : %04x" with the product id of a present device, else "Device Version : 0000".
std::u16string device_version_line(std::optional<std::uint16_t> product_id);

// Dialog/IDD_ABOUTBOX of the language file, the "Version" setting and the device line.
AboutTexts about_texts(const LangLookup& lang, const std::string& version,
                       std::optional<std::uint16_t> product_id);

class CAboutDlg {
public:
    explicit CAboutDlg(bool& window_open) : m_window_open(window_open) {}
    ~CAboutDlg() { DestroyWindow(); }
    CAboutDlg(const CAboutDlg&) = delete;
    CAboutDlg& operator=(const CAboutDlg&) = delete;

    // False when another window holds the flag: the box then ends at once and leaves the flag alone.
    [[nodiscard]] bool OnInitDialog();
    // Gives the flag back when this box took it.
    void DestroyWindow();

private:
    bool& m_window_open;
    bool m_set_flag = false;
};

}  // namespace devshell
