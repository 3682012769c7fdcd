#pragma once
// Saving a file so that it is either the old one or the whole new one, whatever happens on the way: the
// new bytes go to a temporary file of its own in the target's folder, are flushed to the disk, and only
// then take the target's name.

#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One file written aside. The temporary name is ".<name>.<pid>.XXXXXX" beside the real target (a
// symlinked target is written through to the file it points to); it is made with exclusive creation, so
// a file or link planted at that name is never opened. The new file takes the old one's mode (and owner,
// where allowed), a new file the mode the process's umask gives.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();  // a file never committed is removed

    // False when the target is not a regular file, its folder cannot take a new file, or the data did
    // not reach the disk whole (a full file system, for one).
    bool write(const std::filesystem::path& target, std::string_view data);
    // Renames the written file over the target and flushes the folder.
    bool commit();

private:
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temp;
};

// Writes `data` to a new file beside `target` and renames it over the target, so a failure at any
// point leaves the old file as it was.
[[nodiscard]] bool write_file_atomically(const std::filesystem::path& target, std::string_view data);

// Several files that belong together (a package's data and index): each is written aside in full first;
// only when all are complete do they replace the old files. A failure keeps every old file.
[[nodiscard]] bool write_files_together(
    const std::vector<std::pair<std::filesystem::path, std::string_view>>& files);

// Removes the temporary files an earlier save of `target` left behind when its process died.
void remove_stale_temporaries(const std::filesystem::path& target);

}  // namespace platform
