#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/hid.h"
#include "platform/instance_place.h"
#include "platform/message.h"
#include "platform/registry.h"
#include "platform/tests/hostile_fs.h"

using namespace platform;

namespace {

struct Recorder : MessageHandler {
    std::vector<Message> got;
    void on_message(const Message& m) override { got.push_back(m); }
};

std::filesystem::path temp_dir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("qbtest-") + name + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace

TEST(Clock, TicksWrapLikeA32BitCounter) {
    EXPECT_EQ(ticks_between(0xFFFFFFF0u, 0x10u), 0x20u);
    ManualClock c(0xFFFFFFFFu);
    c.advance(2);
    EXPECT_EQ(c.now_ms(), 1u);
}

TEST(ManualMessageLoop, DeliversPostedMessagesFromOtherThreadsInOrder) {
    ManualClock clock;
    ManualMessageLoop loop(clock);
    Recorder r;
    const WindowId w = loop.add_window(r);
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) EXPECT_TRUE(loop.post(w, WM_USER + 0x65, i, -i));
    });
    t.join();
    EXPECT_EQ(loop.pump(), 100);
    ASSERT_EQ(r.got.size(), 100u);
    EXPECT_EQ(r.got[42].msg, WM_USER + 0x65);
    EXPECT_EQ(r.got[42].wparam, 42u);
    EXPECT_EQ(r.got[42].lparam, -42);
    loop.remove_window(w);
    EXPECT_FALSE(loop.post(w, WM_USER, 0, 0));
}

TEST(ManualMessageLoop, TimersFireByIdAfterTheirPeriodUntilKilled) {
    ManualClock clock;
    ManualMessageLoop loop(clock);
    Recorder r;
    const WindowId w = loop.add_window(r);
    loop.set_timer(w, 7, 100);
    loop.pump();
    EXPECT_TRUE(r.got.empty());
    clock.advance(100);
    loop.pump();
    ASSERT_EQ(r.got.size(), 1u);
    EXPECT_EQ(r.got[0].msg, WM_TIMER);
    EXPECT_EQ(r.got[0].wparam, 7u);
    loop.kill_timer(w, 7);
    clock.advance(500);
    loop.pump();
    EXPECT_EQ(r.got.size(), 1u);
}

TEST(DebugLog, CaptureSinkSeesLinesFromAnyThread) {
    ScopedCapture capture;
    std::thread t([] { debug_output("!!! from a thread"); });
    t.join();
    debug_output("plain line\n");
    EXPECT_TRUE(capture.contains("!!! from a thread"));
    ASSERT_EQ(capture.sink().lines().size(), 2u);
    EXPECT_EQ(capture.sink().lines()[1], "plain line");
}

TEST(Registry, IniFilesKeepValuesPerKeyAndRefuseEscapingKeys) {
    const auto dir = temp_dir("registry");
    {
        IniRegistry reg(dir);
        const std::string run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
        EXPECT_TRUE(reg.write(RegistryRoot::CurrentUser, run, "touchhost", std::string("/opt/a b\\c\nd")));
        EXPECT_TRUE(
            reg.write(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\WISP\\Touch", "TouchGate", 1u));
    }
    IniRegistry reg(dir);
    EXPECT_EQ(reg.read_string(RegistryRoot::CurrentUser, "software\\microsoft\\windows\\currentversion\\run",
                              "TOUCHHOST"),
              "/opt/a b\\c\nd");
    EXPECT_EQ(reg.read_dword(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\WISP\\Touch", "TouchGate"), 1u);
    EXPECT_FALSE(reg.read_string(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\WISP\\Touch", "TouchGate"));
    EXPECT_FALSE(reg.read(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\WISP\\Touch", "TouchGate"));

    for (const char* bad : {"..\\x", "SOFTWARE\\..\\..\\etc", "a\\\\b", "", "a/b\\c"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(reg.write(RegistryRoot::CurrentUser, bad, "v", 1u));
    }
    EXPECT_TRUE(reg.remove(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\WISP\\Touch", "TouchGate"));
    EXPECT_FALSE(reg.read(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\WISP\\Touch", "TouchGate"));
    std::filesystem::remove_all(dir);
}

TEST(Registry, GarbledKeyFileKeepsItsReadableLines) {
    const auto dir = temp_dir("garbled");
    IniRegistry reg(dir);
    const auto file = reg.key_file(RegistryRoot::CurrentUser, "K");
    ASSERT_TRUE(file);
    std::filesystem::create_directories(file->parent_path());
    std::ofstream(*file) << "junk\nA=d:12x\nB=d:7\n=\nC=q:1\nD=s:ok\nE=d:99999999999\n";
    EXPECT_FALSE(reg.read(RegistryRoot::CurrentUser, "K", "A"));
    EXPECT_EQ(reg.read_dword(RegistryRoot::CurrentUser, "K", "B"), 7u);
    EXPECT_FALSE(reg.read(RegistryRoot::CurrentUser, "K", "C"));
    EXPECT_EQ(reg.read_string(RegistryRoot::CurrentUser, "K", "D"), "ok");
    EXPECT_FALSE(reg.read(RegistryRoot::CurrentUser, "K", "E"));
    std::filesystem::remove_all(dir);
}

TEST(Registry, AKeyFileThatCannotBeReadIsNeverWrittenOver) {
    const auto dir = temp_dir("unreadable");
    IniRegistry reg(dir);
    const auto file = reg.key_file(RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\QB");
    ASSERT_TRUE(file);
    std::filesystem::create_directories(file->parent_path());
    const auto check_kept = [&](const std::string& why, const std::string& before) {
        SCOPED_TRACE(why);
        EXPECT_FALSE(reg.read(RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\QB", "para_size"));
        EXPECT_FALSE(reg.write(RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\QB", "para_size",
                               std::string("4")));
        EXPECT_FALSE(reg.remove(RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\QB", "para_size"));
        std::ifstream in(*file, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == before);
    };
    // Larger than any key the program writes.
    std::string big = "PARA_SIZE=s:9\nOTHER=s:kept\n";
    big.resize(REGISTRY_MAX_FILE_BYTES + 1, '#');
    std::ofstream(*file, std::ios::binary) << big;
    check_kept("over the size cap", big);

    // No read permission: root reads anyway, so the check runs as an unprivileged user.
    std::ofstream(*file, std::ios::binary | std::ios::trunc) << "PARA_SIZE=s:9\n";
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    for (auto p = file->parent_path(); p != dir; p = p.parent_path())
        std::filesystem::permissions(p, std::filesystem::perms::all);
    std::filesystem::permissions(*file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::others_write);
    const test_support::ChildRun run = test_support::run_in_child(
        [&] {
            const bool read =
                reg.read(RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\QB", "para_size")
                    .has_value();
            const bool written = reg.write(RegistryRoot::LocalMachine, "SOFTWARE\\Velmar Software\\QB",
                                           "para_size", std::string("4"));
            return !read && !written ? 0 : 1;
        },
        true);
    const int code = run.code;
    std::filesystem::permissions(*file, std::filesystem::perms::owner_all);
    if (code == test_support::CHILD_CANNOT_DROP_ROOT) GTEST_SKIP() << "cannot give up root here";
    EXPECT_EQ(code, 0);
    std::ifstream in(*file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(after, "PARA_SIZE=s:9\n");
    std::filesystem::remove_all(dir);
}

TEST(AtomicWrite, ReplacesTheFileOnlyWhenComplete) {
    const auto dir = temp_dir("atomic");
    const auto target = dir / "ini.config";
    std::ofstream(target) << "old";
    EXPECT_TRUE(write_file_atomically(target, "new contents"));
    std::ifstream in(target);
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(s, "new contents");
    EXPECT_FALSE(write_file_atomically(dir / "missing" / "x", "y"));
    std::filesystem::remove_all(dir);
}

TEST(HidCaps, LengthsFromDescriptorCountTheReportIdByte) {
    // Vendor page, 13 bytes in and 13 bytes out, no report ids: lengths 14 as the system states them.
    const std::vector<std::uint8_t> plain = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00,
                                             0x26, 0xFF, 0x00, 0x75, 0x08, 0x95, 0x0D, 0x09, 0x01,
                                             0x81, 0x02, 0x95, 0x0D, 0x09, 0x01, 0x91, 0x02, 0xC0};
    HidCaps c = hid_caps_from_descriptor(plain);
    EXPECT_EQ(c.input_report_length, 14);
    EXPECT_EQ(c.output_report_length, 14);
    EXPECT_EQ(c.feature_report_length, 0);
    EXPECT_EQ(c.usage_page, 0xFF00);
    EXPECT_EQ(c.usage, 1);
    EXPECT_FALSE(c.numbered_reports);

    // Two numbered output reports of 64 and 8 bytes: the longest counts.
    const std::vector<std::uint8_t> numbered = {0x05, 0x0D, 0x09, 0x04, 0xA1, 0x01, 0x85,
                                                0x04, 0x75, 0x08, 0x95, 0x40, 0x91, 0x02,
                                                0x85, 0x05, 0x95, 0x08, 0x91, 0x02, 0xC0};
    c = hid_caps_from_descriptor(numbered);
    EXPECT_EQ(c.output_report_length, 65);
    EXPECT_TRUE(c.numbered_reports);

    struct Case {
        const char* why;
        std::vector<std::uint8_t> d;
    };
    const Case bad[] = {
        {"item data past the end", {0x06, 0x00}},
        {"long item past the end", {0xFE, 0x10, 0x00}},
        {"end collection without collection", {0xC0}},
        {"pop without push", {0xB4}},
        {"report bits overflow", {0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}},
    };
    for (const Case& b : bad) {
        SCOPED_TRACE(b.why);
        const HidCaps z = hid_caps_from_descriptor(b.d);
        EXPECT_EQ(z.input_report_length, 0);
        EXPECT_EQ(z.output_report_length, 0);
    }
}

TEST(HidapiBackend, EnumerationWithoutADeviceIsAnEmptyList) {
    // Vendor 0x2300 is the touch device; none is attached to a build machine.
    const auto found = hidapi_backend().enumerate(0x2300, 0);
    for (const auto& d : found) EXPECT_EQ(d.vendor_id, 0x2300);
    if (found.empty()) std::printf("no device\n");
    EXPECT_EQ(hidapi_backend().open("/dev/this-is-not-a-hidraw-node"), nullptr);
}

TEST(InstancePlace, OneCopyPerDisplay) {
    const struct {
        const char* variable;
        const char* display;
        const char* tag;
    } cases[] = {
        {":0", ":0", "0"},
        {":0.1", ":0", "0"},  // another screen of the same display
        {":12.0", ":12", "12"},
        {"host:10.0", "host:10", "host_10"},
        {"host.example:3", "host.example:3", "host_example_3"},
        {"", "", "none"},
        {nullptr, "", "none"},
        {"../x:1", "../x:1", "___x_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable ? c.variable : "(unset)");
        EXPECT_EQ(display_of(c.variable), c.display);
        EXPECT_EQ(display_tag(display_of(c.variable)), c.tag);
    }
}

TEST(InstancePlace, TheRuntimeFolderOrTmp) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    const std::filesystem::path dir = temp_dir("runtime");
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    EXPECT_EQ(runtime_folder(), dir);
    setenv("XDG_RUNTIME_DIR", (dir / "missing").c_str(), 1);
    EXPECT_EQ(runtime_folder(), "/tmp");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(runtime_folder(), "/tmp");
    if (saved) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    std::filesystem::remove_all(dir);
}
