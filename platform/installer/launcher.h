#pragma once
// Running a script the way the system's "open" verb does, from a given working folder, and waiting for its
// result: an installer that ended before its script could only guess whether it installed anything. The
// script is handed to the shell as one argument, never as part of a command string, so spaces and shell
// characters in its path are only characters.

#include <filesystem>
#include <string>
#include <vector>

namespace platform::installer {

// Error codes in the numbering the callers already log.
enum OpenError : int {
    OPEN_OK = 0,
    OPEN_FILE_NOT_FOUND = 2,
    OPEN_PATH_NOT_FOUND = 3,
    OPEN_ACCESS_DENIED = 5,
    OPEN_OUT_OF_MEMORY = 8,
};

struct OpenResult {
    bool started = false;
    int error = OPEN_OK;  // when not started
    int exit_status = 0;  // when started: the script's exit status, -1 when it did not exit normally
};

class Launcher {
public:
    virtual ~Launcher() = default;
    // Runs `script` with /bin/sh in `folder` (its output goes where ours goes) and waits for it.
    [[nodiscard]] virtual OpenResult open_script(const std::filesystem::path& script,
                                                 const std::filesystem::path& folder) = 0;
};

// The real one.
Launcher& system_launcher();

// Runs argv[0] with the given arguments in `folder` and waits for it; returns its exit status, or -1 when
// it could not be started or did not exit normally. For tools and tests.
int run_and_wait(const std::vector<std::string>& argv, const std::filesystem::path& folder);

}  // namespace platform::installer
