#include "wbkit/base/app_config.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/registry.h"
#include "wbkit/base/app_ini.h"
#include "wbkit/base/app_text.h"

namespace fs = std::filesystem;

namespace {

platform::Registry* g_registry = nullptr;
std::string g_program_folder_override;
app_config_paths g_paths;

constexpr platform::RegistryRoot ROOT = platform::RegistryRoot::LocalMachine;

bool copy_string(const std::string& s, char* out, std::size_t size) {
    if (!out || size == 0) return false;
    out[0] = '\0';
    if (s.size() + 1 > size) return false;
    std::memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

std::string with_slash(std::string s) {
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
}

const char* folder_of_letter(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'B':
            return "BIN/";
        case 'F':
            return "FILE/";
        case 'G':
            return "GLIB/";
        case 'M':
            return "MEDIA/";
        case 'R':
            return "RES/";
        case 'T':
            return "TEMP/";
        case 'W':
            return "WORK/";
        default:
            return "";
    }
}

// root + [LAN/<language>/] + folder + rest, with backslashes turned into '/'. An empty string when
// the root is empty.
std::string build_resource(const char* root, const char* language, const char* name) {
    if (!root || !*root) return {};
    std::string path = with_slash(root);
    if (language && *language) path += std::string("LAN/") + language + "/";
    path += folder_of_letter(name[0]);
    for (const char* p = name + 1; *p; ++p) path += *p == '\\' ? '/' : *p;
    return path;
}

bool is_folder_name(const char* name) {
    const char* last = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/') last = p + 1;
    // The first character is the folder letter, not part of the name.
    if (last == name) ++last;
    return std::strchr(last, '.') == nullptr;
}

bool lower_equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The existing spelling of path, matching each component without regard to case when the exact one
// is missing; empty when no such file or folder exists.
std::string find_existing(const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return path;
    if (path.empty() || path[0] != '/') return {};
    std::string found = "/";
    std::size_t pos = 1;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(pos, end - pos);
        pos = end + 1;
        if (part.empty()) continue;
        std::string next = found + (found.back() == '/' ? "" : "/") + part;
        if (!fs::exists(next, ec)) {
            std::string match;
            for (fs::directory_iterator it(found, ec), stop; !ec && it != stop; it.increment(ec)) {
                const std::string entry = it->path().filename().string();
                if (lower_equal(entry, part)) {
                    match = entry;
                    break;
                }
            }
            if (match.empty()) return {};
            next = found + (found.back() == '/' ? "" : "/") + match;
        }
        found = next;
    }
    if (!path.empty() && path.back() == '/' && found.back() != '/') found += '/';
    return found;
}

bool acceptable_ini_name(const char* name) {
    if (!*name) return false;
    if (std::strstr(name, "..")) return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p < 0x20 || *p == '/' || *p == '\\' || *p == 0x7F) return false;
    return true;
}

}  // namespace

app_config_paths& app_paths() {
    return g_paths;
}

// ---- registry

void app_set_registry(platform::Registry* registry) {
    g_registry = registry;
}

platform::Registry& app_registry() {
    return g_registry ? *g_registry : platform::IniRegistry::instance();
}

int app_reg_create_key(const char* key_path) {
    if (!key_path || !*key_path) return 0;
    return app_registry().create_key(ROOT, key_path) ? 1 : 0;
}

int app_reg_key_exists(const char* key_path) {
    if (!key_path || !*key_path) return 0;
    return app_registry().key_exists(ROOT, key_path) ? 1 : 0;
}

int app_reg_write(const char* value, const char* name, const char* key_path) {
    if (!value || !name || !key_path || !*key_path) return 0;
    if (!app_registry().key_exists(ROOT, key_path)) return 0;
    return app_registry().write(ROOT, key_path, name, std::string(value)) ? 1 : 0;
}

int app_reg_read(const char* name, char* buffer, const char* key_path) {
    if (!buffer) return 0;
    buffer[0] = '\0';
    if (!name || !key_path || !*key_path) return 0;
    auto value = app_registry().read_string(ROOT, key_path, name);
    if (!value) return 0;
    std::size_t keep = value->size() < APP_REG_VALUE_CHARS - 1 ? value->size() : APP_REG_VALUE_CHARS - 1;
    std::memcpy(buffer, value->data(), keep);
    buffer[keep] = '\0';
    return 1;
}

void app_reg_settings_key(char* buffer, std::size_t size) {
    copy_string(std::string(APP_REG_BASE_KEY) + g_paths.ini_name, buffer, size);
}

// ---- configuration

void app_set_program_folder(const char* folder) {
    g_program_folder_override = folder ? with_slash(folder) : std::string();
}

int app_program_folder(char* buffer, std::size_t size) {
    if (!g_program_folder_override.empty()) return copy_string(g_program_folder_override, buffer, size);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        if (buffer && size) buffer[0] = '\0';
        return 0;
    }
    return copy_string(with_slash(exe.parent_path().string()), buffer, size);
}

static std::string conf_file_path() {
    char folder[APP_PATH_CHARS];
    if (!app_program_folder(folder, sizeof folder)) return {};
    return std::string(folder) + APP_CONF_FILE;
}

int app_read_ini_name(int create_key) {
    const std::string conf = conf_file_path();
    copy_string(conf, g_paths.conf_file, sizeof g_paths.conf_file);
    g_paths.ini_name[0] = '\0';
    char name[APP_REG_VALUE_CHARS];
    if (!app_ini_read_file(conf.c_str(), APP_CONF_SECTION, "INI", name, sizeof name) || !name[0]) return 0;
    if (!acceptable_ini_name(name)) {
        platform::debug_output("zr_conf.ini: INI name refused: it may not hold '/', '\\' or \"..\"");
        return 0;
    }
    app_copy_bounded(g_paths.ini_name, sizeof g_paths.ini_name, name);
    char key[APP_PATH_CHARS + APP_REG_VALUE_CHARS];
    app_reg_settings_key(key, sizeof key);
    if (create_key && !app_reg_key_exists(key) && !app_reg_create_key(key))
        platform::debug_output("registry: cannot create the settings key");
    return 1;
}

int app_read_config(const char* name, char* buffer, std::size_t size) {
    if (buffer && size) buffer[0] = '\0';
    if (!name || !buffer || size == 0) return 0;
    const std::string conf = conf_file_path();
    if (!app_ini_read_file(conf.c_str(), APP_CONF_SECTION, name, buffer, size)) return 0;
    return buffer[0] != '\0';
}

int app_install_root(char* buffer, std::size_t size) {
    if (buffer && size) buffer[0] = '\0';
    if (!g_paths.ini_name[0]) return 0;
    char key[APP_PATH_CHARS + APP_REG_VALUE_CHARS];
    app_reg_settings_key(key, sizeof key);
    char value[APP_REG_VALUE_CHARS];
    if (!app_reg_read(APP_INSTALL_PATH_VALUE, value, key) || !value[0]) return 0;
    std::string root = value;
    for (char& c : root) c = c == '\\' ? '/' : c;
    return copy_string(with_slash(root), buffer, size);
}

void app_language_from_locale(const char* locale, char* buffer, std::size_t size) {
    struct Entry {
        const char* prefix;  // language, or language_TERRITORY for the longer rows first
        const char* code;
    };
    static const Entry table[] = {
        {"zh_TW", "cht"}, {"zh_HK", "cht"}, {"zh_MO", "cht"}, {"zh", "chs"}, {"en_GB", "eng"},
        {"en", "enu"},    {"de", "deu"},    {"fr", "fra"},    {"it", "ita"}, {"es", "esp"},
        {"ja", "jpn"},    {"ko", "kor"},    {"ru", "rus"},    {"tr", "trk"}, {"ar", "ara"},
        {"pt_BR", "ptb"}, {"pt", "ptg"},    {"nl", "nld"},    {"pl", "plk"}, {"sv", "sve"},
        {"da", "dan"},    {"fi", "fin"},    {"nb", "nor"},    {"cs", "csy"}, {"hu", "hun"},
        {"el", "ell"},    {"he", "heb"},    {"th", "tha"},    {"uk", "ukr"}, {"vi", "vit"},
    };
    const char* code = APP_DEFAULT_LANGUAGE;
    if (locale && *locale) {
        for (const Entry& e : table) {
            const std::size_t n = std::strlen(e.prefix);
            const char after = std::strlen(locale) >= n ? locale[n] : '\0';
            if (std::strncmp(locale, e.prefix, n) == 0 &&
                (after == '\0' || after == '_' || after == '.' || after == '@')) {
                code = e.code;
                break;
            }
        }
    }
    app_copy_bounded(buffer, size, code);
}

void app_language_code(char* buffer, std::size_t size) {
    const char* locale = nullptr;
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    app_language_from_locale(locale, buffer, size);
    app_lower_ascii(buffer);
    // The code becomes part of paths: anything but 2 to 8 letters falls back to the default.
    std::size_t n = 0;
    bool letters = true;
    for (; buffer && buffer[n]; ++n) letters = letters && buffer[n] >= 'a' && buffer[n] <= 'z';
    if (!letters || n < 2 || n > 8) app_copy_bounded(buffer, size, APP_DEFAULT_LANGUAGE);
}

int app_path_exists(char* path, std::size_t size) {
    if (!path || !*path) return 0;
    const std::string found = find_existing(path);
    if (found.empty()) return 0;
    if (found.size() + 1 <= size) std::memcpy(path, found.c_str(), found.size() + 1);
    return 1;
}

int app_resource_path(const char* install_root, const char* language, char* out, std::size_t size,
                      const char* name, const char* fallback_root) {
    if (out && size) out[0] = '\0';
    if (!out || size == 0 || !name || !*name) return 0;
    const bool folder = is_folder_name(name);
    auto build = [&](const char* root) {
        std::string p = build_resource(root, language, name);
        if (!p.empty() && folder && p.back() != '/') p += '/';
        return p;
    };
    std::string first = build(install_root);
    if (!first.empty()) {
        const std::string found = find_existing(first);
        if (!found.empty()) return copy_string(found, out, size) ? 1 : 0;
    }
    std::string second = build(fallback_root);
    if (!second.empty()) {
        const std::string found = find_existing(second);
        if (!found.empty()) second = found;
    }
    return copy_string(second, out, size) && !second.empty() ? 1 : 0;
}

int app_resolve(char* out, std::size_t size, const char* name, int with_language) {
    return app_resource_path(g_paths.install_root, with_language ? g_paths.language : nullptr, out, size,
                             name, g_paths.fallback_root);
}

int app_empty_folder(const char* folder) {
    if (!folder || !*folder) return -1;
    std::error_code ec;
    const fs::path dir = fs::path(folder).lexically_normal();
    if (!dir.is_absolute() || dir == dir.root_path() || dir.relative_path().empty()) {
        platform::debug_output("app_empty_folder: refused to empty an empty, relative or root folder");
        return -1;
    }
    int deleted = 0;
    for (fs::directory_iterator it(dir, ec), stop; !ec && it != stop; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe) || it->is_symlink(fe)) continue;
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        fe);
        if (fs::remove(it->path(), fe)) ++deleted;
    }
    return deleted;
}
