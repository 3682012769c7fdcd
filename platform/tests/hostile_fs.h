#pragma once
// What the tests of bad files and failing saves share: a small file system that fills up, a body run in
// a child process (as an unprivileged user where asked) with its exit code and peak memory.

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace test_support {

// A tmpfs of `bytes` mounted on a fresh folder for one test; `why` says why there is none (only root
// may mount one, and a container may forbid it even then).
class SmallFs {
public:
    explicit SmallFs(std::size_t bytes) {
        char pattern[] = "/tmp/qb-smallfs-XXXXXX";
        if (!::mkdtemp(pattern)) {
            m_why = "no temporary folder";
            return;
        }
        m_path = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", m_path.c_str(), "tmpfs", 0, options.c_str()) == 0)
            m_mounted = true;
        else
            m_why = "cannot mount a small tmpfs here (needs root with CAP_SYS_ADMIN)";
    }
    ~SmallFs() {
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    bool mounted() const { return m_mounted; }
    const std::string& why() const { return m_why; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_why;
};

constexpr int CHILD_CANNOT_DROP_ROOT = 77;

struct ChildRun {
    bool exited = false;
    int code = -1;
    long peak_growth_kib = 0;  // the child's peak resident size beyond what it started with
};

inline long resident_kib() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Runs `body` in a forked child and returns its exit code (the body's result) and how far its memory
// grew. With `as_nobody` the child first gives up root, so permissions bind it.
inline ChildRun run_in_child(const std::function<int()>& body, bool as_nobody = false) {
    std::fflush(nullptr);
    const long start = resident_kib();
    const pid_t child = ::fork();
    if (child < 0) return {};
    if (child == 0) {
        if (as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(CHILD_CANNOT_DROP_ROOT);
        ::_exit(body());
    }
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child) return {};
    ChildRun run;
    run.exited = WIFEXITED(status);
    run.code = run.exited ? WEXITSTATUS(status) : -1;
    run.peak_growth_kib = usage.ru_maxrss > start ? usage.ru_maxrss - start : 0;
    return run;
}

inline std::string file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace test_support
