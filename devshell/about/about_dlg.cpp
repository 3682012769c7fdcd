#include "devshell/about/about_dlg.h"

#include <cstdio>

#include "devshell/xml_reader.h"

namespace devshell {

std::u16string device_version_line(std::optional<std::uint16_t> product_id) {
    char line[32];
    std::snprintf(line, sizeof line, "Device Version : %04x", product_id ? unsigned{*product_id} : 0u);
    return std::u16string(line, line + std::char_traits<char>::length(line));
}

AboutTexts about_texts(const LangLookup& lang, const std::string& version,
                       std::optional<std::uint16_t> product_id) {
    const auto t = lang.dialog("IDD_ABOUTBOX",
                               {"CAPTION", "IDC_STATIC_PROGRAM", "IDC_STATIC_COPYRIGHT", "IDC_STATIC_OK"});
    AboutTexts texts;
    texts.title = t[0];
    texts.program = t[1];
    texts.copyright = t[2];
    texts.ok = t[3];
    texts.version = utf8_to_utf16(version);
    texts.device = device_version_line(product_id);
    return texts;
}

bool CAboutDlg::OnInitDialog() {
    if (m_window_open) return false;
    m_window_open = true;
    m_set_flag = true;
    return true;
}

void CAboutDlg::DestroyWindow() {
    if (!m_set_flag) return;
    m_set_flag = false;
    m_window_open = false;
}

}  // namespace devshell
