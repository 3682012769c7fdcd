#include "platform/registry.h"

#include "platform/debug_log.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

namespace platform {
namespace {

// Once per file: the whiteboard reads its key for every setting, and one line says it all.
void report_unreadable(const std::filesystem::path& file) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(file).second)
        debug_output("registry: !!! " + file.string() + " cannot be read; it is left as it is");
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const char* root_name(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? "HKCU" : "HKLM";
}

std::string escape(std::string_view in) {
    std::string out;
    for (char c : in) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescape(std::string_view in) {
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char n = in[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += in[i];
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> Registry::read_string(RegistryRoot root, const std::string& key,
                                                 const std::string& name) const {
    auto v = read(root, key, name);
    if (!v || !std::holds_alternative<std::string>(*v)) return std::nullopt;
    return std::get<std::string>(*v);
}

std::optional<std::uint32_t> Registry::read_dword(RegistryRoot root, const std::string& key,
                                                  const std::string& name) const {
    auto v = read(root, key, name);
    if (!v || !std::holds_alternative<std::uint32_t>(*v)) return std::nullopt;
    return std::get<std::uint32_t>(*v);
}

bool Registry::key_exists(RegistryRoot, const std::string&) const {
    return false;
}
bool Registry::create_key(RegistryRoot, const std::string&) {
    return false;
}

// ---- MemoryRegistry

static std::string memory_key_name(RegistryRoot root, const std::string& key) {
    return std::string(root_name(root)) + "|" + upper(key);
}

static std::string memory_key(RegistryRoot root, const std::string& key, const std::string& name) {
    return std::string(root_name(root)) + "|" + upper(key) + "|" + upper(name);
}

std::optional<RegistryValue> MemoryRegistry::read(RegistryRoot root, const std::string& key,
                                                  const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto it = m_values.find(memory_key(root, key, name));
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

bool MemoryRegistry::write(RegistryRoot root, const std::string& key, const std::string& name,
                           const RegistryValue& value) {
    std::lock_guard lock(m_mutex);
    m_values[memory_key(root, key, name)] = value;
    m_keys[memory_key_name(root, key)] = true;
    return true;
}

bool MemoryRegistry::key_exists(RegistryRoot root, const std::string& key) const {
    std::lock_guard lock(m_mutex);
    return m_keys.count(memory_key_name(root, key)) > 0;
}

bool MemoryRegistry::create_key(RegistryRoot root, const std::string& key) {
    if (key.empty()) return false;
    std::lock_guard lock(m_mutex);
    m_keys[memory_key_name(root, key)] = true;
    return true;
}

bool MemoryRegistry::remove(RegistryRoot root, const std::string& key, const std::string& name) {
    std::lock_guard lock(m_mutex);
    return m_values.erase(memory_key(root, key, name)) > 0;
}

// ---- IniRegistry

IniRegistry::IniRegistry(std::filesystem::path dir) : m_dir(std::move(dir)) {}

std::filesystem::path IniRegistry::default_dir() {
    if (const char* d = std::getenv("QB_REGISTRY_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::filesystem::path(x) / "touchboard" / "registry";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "touchboard" / "registry";
}

IniRegistry& IniRegistry::instance() {
    static IniRegistry registry(default_dir());
    return registry;
}

std::optional<std::filesystem::path> IniRegistry::key_file(RegistryRoot root, const std::string& key) const {
    std::filesystem::path path = m_dir / root_name(root);
    std::size_t start = 0;
    bool any = false;
    while (start <= key.size()) {
        std::size_t end = key.find('\\', start);
        if (end == std::string::npos) end = key.size();
        const std::string part = key.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
            part.find('\0') != std::string::npos)
            return std::nullopt;
        path /= upper(part);
        any = true;
        start = end + 1;
    }
    if (!any) return std::nullopt;
    path += ".ini";
    return path;
}

std::optional<IniRegistry::Values> IniRegistry::load(const std::filesystem::path& file) {
    Values values;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return values;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    std::ifstream in(file, std::ios::binary);
    if (!std::filesystem::is_regular_file(status) || ec || size > REGISTRY_MAX_FILE_BYTES || !in) {
        report_unreadable(file);
        return std::nullopt;
    }
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || line.size() < eq + 3 || line[eq + 2] != ':')
            continue;  // not a value line: skipped, the rest of the key stays readable
        const std::string name = unescape(std::string_view(line).substr(0, eq));
        const char type = line[eq + 1];
        const std::string_view body = std::string_view(line).substr(eq + 3);
        if (type == 's') {
            values[upper(name)] = unescape(body);
        } else if (type == 'd') {
            std::uint32_t v = 0;
            auto [p, ec2] = std::from_chars(body.data(), body.data() + body.size(), v);
            if (ec2 == std::errc() && p == body.data() + body.size()) values[upper(name)] = v;
        }
    }
    if (in.bad()) return std::nullopt;
    return values;
}

bool IniRegistry::store(const std::filesystem::path& file, const Values& values) {
    std::ostringstream out;
    for (const auto& [name, value] : values) {
        out << escape(name) << '=';
        if (const auto* s = std::get_if<std::string>(&value))
            out << "s:" << escape(*s);
        else
            out << "d:" << std::get<std::uint32_t>(value);
        out << '\n';
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return write_file_atomically(file, out.str());
}

std::optional<RegistryValue> IniRegistry::read(RegistryRoot root, const std::string& key,
                                               const std::string& name) const {
    auto file = key_file(root, key);
    if (!file) return std::nullopt;
    std::lock_guard lock(m_mutex);
    const std::optional<Values> values = load(*file);
    if (!values) return std::nullopt;
    auto it = values->find(upper(name));
    if (it == values->end()) return std::nullopt;
    return it->second;
}

bool IniRegistry::write(RegistryRoot root, const std::string& key, const std::string& name,
                        const RegistryValue& value) {
    auto file = key_file(root, key);
    if (!file || name.find('=') != std::string::npos) return false;
    std::lock_guard lock(m_mutex);
    std::optional<Values> values = load(*file);
    if (!values) return false;
    (*values)[upper(name)] = value;
    return store(*file, *values);
}

bool IniRegistry::remove(RegistryRoot root, const std::string& key, const std::string& name) {
    auto file = key_file(root, key);
    if (!file) return false;
    std::lock_guard lock(m_mutex);
    std::optional<Values> values = load(*file);
    if (!values || values->erase(upper(name)) == 0) return false;
    return store(*file, *values);
}

bool IniRegistry::key_exists(RegistryRoot root, const std::string& key) const {
    auto file = key_file(root, key);
    if (!file) return false;
    std::lock_guard lock(m_mutex);
    std::error_code ec;
    return std::filesystem::is_regular_file(*file, ec);
}

bool IniRegistry::create_key(RegistryRoot root, const std::string& key) {
    auto file = key_file(root, key);
    if (!file) return false;
    std::lock_guard lock(m_mutex);
    std::error_code ec;
    if (std::filesystem::exists(*file, ec)) return std::filesystem::is_regular_file(*file, ec);
    return store(*file, Values{});
}

}  // namespace platform
