#include "platform/installer/launcher.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace platform::installer {
namespace {

int to_open_error(int err) {
    switch (err) {
        case ENOENT:
            return OPEN_FILE_NOT_FOUND;
        case ENOTDIR:
            return OPEN_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return OPEN_ACCESS_DENIED;
        default:
            return OPEN_OUT_OF_MEMORY;
    }
}

// Spawns argv in folder; returns the child's pid or -errno.
pid_t spawn_in(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    if (args.empty()) return -EINVAL;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0) return -ENOMEM;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -ENOMEM;
    }
    int rc = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (rc == 0) rc = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -rc;
}

// The child's exit status, or -1 when it did not exit normally.
int wait_for(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SystemLauncher final : public Launcher {
public:
    OpenResult open_script(const std::filesystem::path& script,
                           const std::filesystem::path& folder) override {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) return {false, OPEN_PATH_NOT_FOUND};
        if (!std::filesystem::is_regular_file(script, ec)) return {false, OPEN_FILE_NOT_FOUND};
        if (access(script.c_str(), R_OK) != 0) return {false, OPEN_ACCESS_DENIED};
        const pid_t pid = spawn_in({"/bin/sh", script.string()}, folder);
        if (pid < 0) return {false, to_open_error(-pid)};
        return {true, OPEN_OK, wait_for(pid)};
    }
};

}  // namespace

Launcher& system_launcher() {
    static SystemLauncher launcher;
    return launcher;
}

int run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
    const pid_t pid = spawn_in(argv, folder);
    if (pid < 0) return -1;
    return wait_for(pid);
}

}  // namespace platform::installer
