#pragma once
// Every key the device program looks up in its language files, in the order the files hold them. The
// generator of the shipped files and the tests both read this table, so a key missing from any language
// fails a test.

#include <string_view>

namespace devshell {

struct LangKey {
    std::string_view section;  // "String", "Dialog" or "Menu"
    std::string_view group;    // the dialog or menu element; empty for String
    std::string_view key;
};

inline constexpr std::string_view LANG_MENU_GROUP = "IDR_TRAYLBUTTON";

inline constexpr LangKey LANG_KEYS[] = {
    {"String", "", "IDS_TRAYENABLE"},
    {"String", "", "IDS_TRAYDISABLE"},
    {"String", "", "IDS_WARMNOWORK"},
    {"String", "", "IDS_LIGHTPROCESSED"},
    {"String", "", "IDS_ENVIROMENTNORMAL"},
    {"String", "", "IDS_LIGHTTOOMUCH"},
    {"String", "", "IDS_ALIGNERROR"},
    {"String", "", "IDS_LIGHTONSCRREN"},
    {"String", "", "IDS_PROGRAMNAME"},
    {"String", "", "IDS_WIZNEXT"},
    {"String", "", "IDS_WIBACK"},
    {"String", "", "IDS_CANCEL"},
    {"String", "", "IDS_ALIGNHINT"},
    {"String", "", "IDS_NOKEYBOARD"},
    {"String", "", "IDS_NOHELP"},
    {"String", "", "IDS_NOTOUCHDEVICE"},
    {"Dialog", "IDD_ABOUTBOX", "CAPTION"},
    {"Dialog", "IDD_ABOUTBOX", "IDC_STATIC_PROGRAM"},
    {"Dialog", "IDD_ABOUTBOX", "IDC_STATIC_COPYRIGHT"},
    {"Dialog", "IDD_ABOUTBOX", "IDC_STATIC_OK"},
    {"Dialog", "IDD_SETUP_WIZARD_NONE", "CAPTION"},
    {"Dialog", "IDD_SETUP_WIZARD_OPENLASER", "IDC_STATIC_HINT3"},
    {"Dialog", "IDD_SETUP_WIZARD_OPENLASER", "IDC_STATIC_HINT4"},
    {"Dialog", "IDD_SETUP_WIZARD_OPENLASER", "IDC_STATIC_HINT5"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_ALIGNSCREEN"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_SCREENKEYBOARD"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_ONPPT"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_OFFPPT"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_SYSTEMSTART"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_SYSTEMCLOSE"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_HELP"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_ABOUT"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_EXIT"},
    {"Menu", LANG_MENU_GROUP, "ID_TRAY_WIDETH"},
};

// The twelve interface languages, by index of the "Language" setting.
inline constexpr std::string_view LANGUAGE_FILES[12] = {"CHS", "CHT", "ENU", "TUK", "GEM", "FRA",
                                                        "ITL", "SPN", "JPN", "KRN", "RUS", "ARA"};
constexpr int ENGLISH_INDEX = 2;

}  // namespace devshell
