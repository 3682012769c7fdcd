#pragma once
// The system registry as the programs use it: string and 32-bit values under backslash-separated keys.
// On this platform each key is one small INI file (IniRegistry); tests use MemoryRegistry.

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "platform/safe_save.h"

namespace platform {

enum class RegistryRoot : std::uint8_t { CurrentUser, LocalMachine };

using RegistryValue = std::variant<std::string, std::uint32_t>;

class Registry {
public:
    virtual ~Registry() = default;
    // Keys are given as the system spells them, e.g. "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run".
    virtual std::optional<RegistryValue> read(RegistryRoot root, const std::string& key,
                                              const std::string& name) const = 0;
    [[nodiscard]] virtual bool write(RegistryRoot root, const std::string& key, const std::string& name,
                                     const RegistryValue& value) = 0;
    [[nodiscard]] virtual bool remove(RegistryRoot root, const std::string& key, const std::string& name) = 0;
    // Keys as such: whether one exists (it may hold no values) and making an empty one.
    virtual bool key_exists(RegistryRoot root, const std::string& key) const;
    [[nodiscard]] virtual bool create_key(RegistryRoot root, const std::string& key);

    std::optional<std::string> read_string(RegistryRoot root, const std::string& key,
                                           const std::string& name) const;
    std::optional<std::uint32_t> read_dword(RegistryRoot root, const std::string& key,
                                            const std::string& name) const;
};

class MemoryRegistry final : public Registry {
public:
    std::optional<RegistryValue> read(RegistryRoot root, const std::string& key,
                                      const std::string& name) const override;
    bool write(RegistryRoot root, const std::string& key, const std::string& name,
               const RegistryValue& value) override;
    bool remove(RegistryRoot root, const std::string& key, const std::string& name) override;
    bool key_exists(RegistryRoot root, const std::string& key) const override;
    bool create_key(RegistryRoot root, const std::string& key) override;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, RegistryValue> m_values;
    std::map<std::string, bool>
        m_keys;  // "root|KEY" of every key created or written  // "root|KEY|name", key compared case-blind
};

// One file "<dir>/<HKCU|HKLM>/<key parts...>.ini" per key; lines "name=s:text" or "name=d:number".
// Key parts that could leave the directory ("..", ".", empty, or holding '/') make the call fail.
class IniRegistry final : public Registry {
public:
    explicit IniRegistry(std::filesystem::path dir);
    // $QB_REGISTRY_DIR, else $XDG_CONFIG_HOME/touchboard/registry, else ~/.config/touchboard/registry.
    static std::filesystem::path default_dir();
    static IniRegistry& instance();

    std::optional<RegistryValue> read(RegistryRoot root, const std::string& key,
                                      const std::string& name) const override;
    bool write(RegistryRoot root, const std::string& key, const std::string& name,
               const RegistryValue& value) override;
    bool remove(RegistryRoot root, const std::string& key, const std::string& name) override;
    bool key_exists(RegistryRoot root, const std::string& key) const override;
    bool create_key(RegistryRoot root, const std::string& key) override;

    std::optional<std::filesystem::path> key_file(RegistryRoot root, const std::string& key) const;

private:
    using Values = std::map<std::string, RegistryValue>;
    // nullopt when the file exists but cannot be read whole: such a key is read as empty and never
    // written over, so what it holds survives for whoever can read it.
    static std::optional<Values> load(const std::filesystem::path& file);
    static bool store(const std::filesystem::path& file, const Values& values);

    std::filesystem::path m_dir;
    mutable std::mutex m_mutex;
};

// A key file larger than this is not one the program wrote, and is not read.
constexpr std::uintmax_t REGISTRY_MAX_FILE_BYTES = 4u << 20;

}  // namespace platform
