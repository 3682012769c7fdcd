#pragma once
// Registry access, configuration and resource paths of the whiteboard.
//
// Paths on this platform use '/', and every folder path ends in '/'. Resource names keep the
// system's backslashes ("Rdlg\msg\ok.jpg"); they are turned into '/' when a path is built, and a
// component whose case differs from the installed file is still found.

#include <cstddef>

namespace platform {
class Registry;
}

constexpr std::size_t APP_PATH_CHARS = 512;
constexpr std::size_t APP_LANGUAGE_CHARS = 128;
constexpr std::size_t APP_REG_VALUE_CHARS = 1024;  // reads return at most 1023 bytes
constexpr const char* APP_CONF_FILE = "zr_conf.ini";
constexpr const char* APP_CONF_SECTION = "CONFIG";
constexpr const char* APP_REG_BASE_KEY = "SOFTWARE\\Velmar Software\\";
constexpr const char* APP_INSTALL_PATH_VALUE = "ZRInstallPath";
constexpr const char* APP_DEFAULT_LANGUAGE = "enu";

// The configuration paths (a part of the shell's configuration state).
struct app_config_paths {
    char conf_file[APP_PATH_CHARS] = {};       // "zr_conf.ini" in the program folder
    char ini_name[APP_REG_VALUE_CHARS] = {};   // registry sub-key name
    char language[APP_LANGUAGE_CHARS] = {};    // such as "enu"
    char program_folder[APP_PATH_CHARS] = {};  // ends in '/'
    char install_root[APP_PATH_CHARS] = {};    // ends in '/'
    char fallback_root[APP_PATH_CHARS] = {};   // ends in '/'
};
app_config_paths& app_paths();

// ---- registry (under HKEY_LOCAL_MACHINE)

// The store the registry functions use; the platform's INI store unless a test sets another.
void app_set_registry(platform::Registry* registry);
platform::Registry& app_registry();

int app_reg_create_key(const char* key_path);
int app_reg_key_exists(const char* key_path);
// 0 when the key cannot be opened (it must exist).
int app_reg_write(const char* value, const char* name, const char* key_path);
// At most 1023 bytes; 0 when the key or value is missing or not a string.
int app_reg_read(const char* name, char* buffer, const char* key_path);
// "SOFTWARE\Velmar Software\" followed by the INI name, into buffer.
void app_reg_settings_key(char* buffer, std::size_t size);

// ---- configuration

// The program's folder with a trailing '/'. An override (app_set_program_folder) wins over the
// location of the running program.
int app_program_folder(char* buffer, std::size_t size);
void app_set_program_folder(const char* folder);

// Reads [CONFIG] INI from "zr_conf.ini" in the program folder into app_paths().ini_name and, with
// `create_key`, creates the settings key when it does not exist. A name that could leave its key ('/',
// '\', "..", control characters) is refused. 1 when a name was found and accepted.
int app_read_ini_name(int create_key = 1);
// Any [CONFIG] value of the same file; 0 when it is missing or empty.
int app_read_config(const char* name, char* buffer, std::size_t size);
// ZRInstallPath of the settings key, with a trailing '/'; 0 when absent.
int app_install_root(char* buffer, std::size_t size);
// The interface language as the system's three-letter code, lower case; "enu" when unknown. Only
// [a-z]{2,8} is accepted, since the code becomes part of paths.
void app_language_code(char* buffer, std::size_t size);
// Maps a POSIX locale name ("de_DE.UTF-8") to the three-letter code; "enu" when unknown.
void app_language_from_locale(const char* locale, char* buffer, std::size_t size);

// Builds the path of a resource name: the first letter picks the folder (B BIN, F FILE, G GLIB,
// M MEDIA, R RES, T TEMP, W WORK, any other none), the rest is the path inside it; a language puts
// "LAN/<language>/" in front. A name whose last component has no '.' names a folder and gets a
// trailing '/'. Tried under install_root first; when missing there, built under fallback_root and
// returned whether it exists or not. 0 (and an empty out) when the name is empty or does not fit.
int app_resource_path(const char* install_root, const char* language, char* out, std::size_t size,
                      const char* name, const char* fallback_root);
// app_resource_path with the configured roots; the language only when with_language is set.
int app_resolve(char* out, std::size_t size, const char* name, int with_language);
// 1 when the file or folder exists, finding components whose case differs; the found spelling is
// written back into path (which has room for size characters).
int app_path_exists(char* path, std::size_t size);

// Deletes every plain file directly in the folder (not subfolders). An empty, relative or root
// folder is refused. Returns the number of files deleted, -1 when refused.
int app_empty_folder(const char* folder);
