#include "platform/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int MAX_LINK_HOPS = 40;

// The file a path names once its symlinks are followed; empty for a loop or an unreadable link. A
// dangling link gives where it points, so the save creates that file.
fs::path real_target(const fs::path& target) {
    fs::path p = target;
    for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) return {};
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return {};
}

fs::path folder_of(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string temp_prefix(const fs::path& file) {
    std::string prefix(1, '.');
    prefix.append(file.filename().string()).push_back('.');
    return prefix;
}

mode_t process_umask() {
    // Read without umask(), which would change it for a moment under the other threads.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

bool write_whole(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// ".<name>.<pid>.XXXXXX" -> pid, or 0 when the name is not one of ours for this file.
pid_t temp_owner(const std::string& entry, const std::string& prefix) {
    if (entry.rfind(prefix, 0) != 0) return 0;
    const std::size_t dot = entry.find('.', prefix.size());
    if (dot == std::string::npos || dot == prefix.size() || entry.size() != dot + 7) return 0;
    long pid = 0;
    for (std::size_t i = prefix.size(); i < dot; ++i) {
        if (entry[i] < '0' || entry[i] > '9' || pid > 4194304) return 0;
        pid = pid * 10 + (entry[i] - '0');
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

void remove_stale_temporaries(const fs::path& target) {
    const fs::path real = real_target(target);
    if (real.empty()) return;
    const std::string prefix = temp_prefix(real);
    std::error_code ec;
    for (fs::directory_iterator it(folder_of(real), ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = temp_owner(it->path().filename().string(), prefix);
        // Only the temporaries of processes that have ended: a live one may be saving right now.
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code type_ec;
        if (fs::is_directory(it->symlink_status(type_ec))) continue;
        ::unlink(it->path().c_str());  // a link is removed itself, never what it points to
    }
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() {
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool StagedFile::write(const fs::path& target, std::string_view data) {
    discard();
    m_target = real_target(target);
    if (m_target.empty() || !m_target.has_filename()) return false;
    struct stat old {};
    const bool exists = ::stat(m_target.c_str(), &old) == 0;
    // Renaming over a device or a folder would destroy it.
    if (exists && !S_ISREG(old.st_mode)) return false;
    if (!exists && errno != ENOENT) return false;
    remove_stale_temporaries(m_target);

    std::string name = (folder_of(m_target) / temp_prefix(m_target)).string();
    name += std::to_string(::getpid()) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    m_temp = name;
    bool ok = true;
    if (exists) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away; the mode below is what matters to the owner.
        }
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else {
        ok = ::fchmod(fd, 0666 & ~process_umask()) == 0;
    }
    ok = ok && write_whole(fd, data) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) discard();
    return ok;
}

bool StagedFile::commit() {
    if (m_temp.empty()) return false;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        discard();
        return false;
    }
    m_temp.clear();
    return sync_folder(folder_of(m_target));
}

bool write_file_atomically(const fs::path& target, std::string_view data) {
    StagedFile file;
    return file.write(target, data) && file.commit();
}

bool write_files_together(const std::vector<std::pair<fs::path, std::string_view>>& files) {
    std::vector<StagedFile> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!staged[i].write(files[i].first, files[i].second)) return false;
    bool ok = true;
    for (StagedFile& file : staged) ok = file.commit() && ok;
    return ok;
}

}  // namespace platform
