#include "platform/safe_save.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tests/hostile_fs.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::file_text;

class SafeSave : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-safesave-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path put(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return m_dir / name;
    }
    // What the folder holds besides the given names.
    std::vector<std::string> others(std::initializer_list<std::string> known) const {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(m_dir)) {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
        }
        return found;
    }
    static mode_t mode_of(const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    fs::path m_dir;
};

TEST_F(SafeSave, NeverWritesThroughALinkPlantedAtATemporaryName) {
    const fs::path victim = put("victim", "someone else's file");
    const fs::path target = put("ini.config", "old");
    const std::string pid = std::to_string(::getpid());
    // The names an attacker could guess: the old fixed one and ours with the process id.
    for (const std::string& name : {"ini.config.new-" + pid, ".ini.config." + pid + ".AAAAAA"})
        fs::create_symlink(victim, m_dir / name);
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_EQ(file_text(target), "new");
    EXPECT_EQ(file_text(victim), "someone else's file");
    EXPECT_FALSE(fs::is_symlink(target));
}

TEST_F(SafeSave, ASymlinkedTargetIsWrittenThroughAndStaysALink) {
    fs::create_directories(m_dir / "real");
    const fs::path real = put("real/settings", "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const fs::path link = m_dir / "settings";
    fs::create_symlink("real/settings", link);
    ASSERT_TRUE(write_file_atomically(link, "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_text(real), "new");
    EXPECT_EQ(mode_of(real), 0640u);
    // The temporary file was made beside the real file, and is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "real"), fs::directory_iterator()), 1);

    // A dangling link creates the file it points to; a loop of links is refused.
    fs::create_symlink("real/fresh", m_dir / "dangling");
    ASSERT_TRUE(write_file_atomically(m_dir / "dangling", "made"));
    EXPECT_EQ(file_text(m_dir / "real" / "fresh"), "made");
    fs::create_symlink("loop_b", m_dir / "loop_a");
    fs::create_symlink("loop_a", m_dir / "loop_b");
    EXPECT_FALSE(write_file_atomically(m_dir / "loop_a", "x"));
}

TEST_F(SafeSave, KeepsTheModeOfTheOldFile) {
    const struct { mode_t mode; } cases[] = {{0600}, {0644}, {0400}, {0664}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const fs::path target = put("doc.kqb", "old");
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        ASSERT_TRUE(write_file_atomically(target, "new"));
        EXPECT_EQ(mode_of(target), c.mode);
        fs::remove(target);
    }
    // A new file gets what the umask leaves of 0666, as a plain create would.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(write_file_atomically(m_dir / "fresh", "x"));
    ::umask(mask);
    EXPECT_EQ(mode_of(m_dir / "fresh"), 0644u);
}

TEST_F(SafeSave, RefusesWhatIsNotAPlainFileAndAMissingFolder) {
    fs::create_directories(m_dir / "folder");
    EXPECT_FALSE(write_file_atomically(m_dir / "folder", "x"));
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
    EXPECT_FALSE(write_file_atomically(m_dir / "missing" / "x", "y"));
    EXPECT_FALSE(write_file_atomically("/dev/null", "y"));
}

TEST_F(SafeSave, RemovesTheTemporariesOfEndedSavesOnly) {
    // A process id that has surely ended: a child that has been waited for.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const std::string mine = std::to_string(::getpid());
    const fs::path target = put("ini.config", "old");
    const std::string stale = ".ini.config." + std::to_string(dead) + ".Xy12Ab";
    const std::string live = ".ini.config." + mine + ".Zz99zz";
    const std::string foreign = ".ini.config.notours";
    put(stale, "left by a crash");
    put(live, "being written");
    put(foreign, "keep");
    put(".other." + std::to_string(dead) + ".Xy12Ab", "another file's");
    ASSERT_TRUE(write_file_atomically(target, "new"));
    EXPECT_FALSE(fs::exists(m_dir / stale));
    EXPECT_TRUE(fs::exists(m_dir / live));
    EXPECT_TRUE(fs::exists(m_dir / foreign));
    EXPECT_TRUE(fs::exists(m_dir / (".other." + std::to_string(dead) + ".Xy12Ab")));
}

TEST(SafeSaveFull, AFullFileSystemKeepsTheOldFiles) {
    test_support::SmallFs fs_small(64 * 1024);
    if (!fs_small.mounted()) GTEST_SKIP() << fs_small.why();
    const fs::path dir = fs_small.path();
    std::ofstream(dir / "ini.config") << "old settings";
    const std::string big(200 * 1024, 'x');
    EXPECT_FALSE(write_file_atomically(dir / "ini.config", big));
    EXPECT_EQ(file_text(dir / "ini.config"), "old settings");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary left

    // Two files that belong together: the first fits, the second does not, and neither is replaced.
    std::ofstream(dir / "skin.zzd") << "old data";
    std::ofstream(dir / "skin.zzi") << "old index";
    const std::string data(24 * 1024, 'd'), index(40 * 1024, 'i');
    EXPECT_FALSE(write_files_together({{dir / "skin.zzd", data}, {dir / "skin.zzi", index}}));
    EXPECT_EQ(file_text(dir / "skin.zzd"), "old data");
    EXPECT_EQ(file_text(dir / "skin.zzi"), "old index");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);
    // With room for both, both are replaced.
    EXPECT_TRUE(write_files_together({{dir / "skin.zzd", "new data"}, {dir / "skin.zzi", "new index"}}));
    EXPECT_EQ(file_text(dir / "skin.zzd"), "new data");
    EXPECT_EQ(file_text(dir / "skin.zzi"), "new index");
}

}  // namespace
}  // namespace platform
