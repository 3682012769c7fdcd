#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/class_list.h"
#include "engine/cmos_file.h"
#include "engine/device_profile.h"
#include "engine/profile_text.h"
#include "platform/debug_log.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own per test, removed afterwards.
struct Folder {
    fs::path path;
    Folder() {
        path = fs::temp_directory_path() /
               ("link_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    // Writes the lines scrambled, as the device's files are.
    void write(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream out(path / name, std::ios::binary);
        for (const std::string& l : lines) out << ScrambleLine(l) << "\r\n";
    }
};

std::istringstream scrambled(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += ScrambleLine(l) + "\n";
    return std::istringstream(text);
}

DeviceProfileValues sample_values(std::uint32_t pid) {
    DeviceProfileValues v;
    v.product_id = pid;
    v.model = "M21";
    v.camera_gain = 5;
    v.threshold = 0x1A;
    v.exposure = 640;
    v.device_width = 1000;
    v.device_height = 700;
    v.lens_centre_x = 400;
    v.lens_centre_y = 300;
    v.calib_point_count = 16;
    v.lens1 = {0.5f, 1.25f, -0.001f, 2.5e-6f, 0, 0, 0, 0, 0, 1e-20f};
    v.wizard_enabled = 1;
    v.light_dilation = 6;
    v.area_dilation = 7;
    v.command_delay_ms = 3;
    v.reserved_24 = 4;
    v.right_click_hold_ms = 900;
    v.click_box_px = 5;
    v.release_timeout_ms = 150;
    v.double_tap_ms = 250;
    v.match_distance = 0x50;
    v.smoothing_weight = 0.5f;
    v.debug_print = 0;
    v.gain_register = 0x47;
    v.exposure_register_high = 0x10;
    v.exposure_register_low = 0x11;
    v.lens2 = {0, 1, 0.125f, 0, 0, 0, 0, 0, 0, 0};
    v.margin_left = 1.1f;
    v.margin_top = 1.2f;
    v.margin_right = 0.9f;
    v.margin_bottom = 0.8f;
    v.target_margin_x = 0.1f;
    v.target_margin_y = 0.2f;
    v.sensor_kind = 1;
    v.parse_switch = 1;
    return v;
}

void expect_same(const DeviceProfileValues& a, const DeviceProfileValues& b) {
    EXPECT_EQ(format_profile_line(a), format_profile_line(b));
}

}  // namespace

TEST(ProfileText, ScrambleRoundTripsEveryByteAndNeverMakesALineEnd) {
    std::string all;
    for (int c = 0; c < 256; ++c)
        if (c != '\n' && c != '\r') all.push_back(static_cast<char>(c));
    all += all;
    const std::string s = ScrambleLine(all);
    EXPECT_NE(s, all);
    EXPECT_EQ(s.find('\n'), std::string::npos);
    EXPECT_EQ(s.find('\r'), std::string::npos);
    std::string back = s;
    UnscrambleLine(back);
    EXPECT_EQ(back, all);
}

TEST(ProfileText, LinesAreSplitOnLfWithoutCrAndCutAt1000Bytes) {
    std::istringstream in(std::string("ab\r\ncd\n") + std::string(1500, 'x') + "\nlast");
    std::vector<std::string> lines = read_profile_lines(in);
    ASSERT_EQ(lines.size(), 4u);
    std::string ab = "ab";
    UnscrambleLine(ab);
    EXPECT_EQ(lines[0], ab);
    EXPECT_EQ(lines[2].size(), PROFILE_LINE_MAX_BYTES);
    std::string raw_last = "last";
    UnscrambleLine(raw_last);
    EXPECT_EQ(lines[3], raw_last);
}

TEST(ProfileText, ScansAsTheCFormatsDoWhateverTheLocale) {
    struct Case {
        const char* text;
        bool scans;
        float value;
    };
    const Case floats[] = {
        {"0.618", true, 0.618f}, {"+1.5e2", true, 150.0f}, {"-2.5", true, -2.5f}, {"1.0x", true, 1.0f},
        {"abc", false, 0},       {"nan", false, 0},        {"1e99", false, 0},    {"", false, 0}};
    // A decimal-comma locale where the machine has one; the scanning must not change with it.
    const bool comma_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    for (const Case& c : floats) {
        SCOPED_TRACE(c.text);
        float v = 0;
        EXPECT_EQ(scan_float(c.text, v) != 0, c.scans);
        if (c.scans) {
            EXPECT_FLOAT_EQ(v, c.value);
        }
    }
    if (comma_locale) std::setlocale(LC_NUMERIC, "C");

    std::uint32_t h = 0;
    EXPECT_NE(scan_hex("1a", h), 0u);
    EXPECT_EQ(h, 0x1Au);
    EXPECT_NE(scan_hex("0x40", h), 0u);
    EXPECT_EQ(h, 0x40u);
    EXPECT_NE(scan_hex("0xg", h), 0u);  // the 0 alone
    EXPECT_EQ(h, 0u);
    EXPECT_NE(scan_hex("-1", h), 0u);
    EXPECT_EQ(h, 0xFFFFFFFFu);
    EXPECT_EQ(scan_hex("100000000", h), 0u);
    int i = 0;
    EXPECT_EQ(scan_int("2147483648", i), 0u);
    EXPECT_NE(scan_int("-2147483648", i), 0u);
    EXPECT_EQ(i, -2147483647 - 1);
    int a = 0, b = 0;
    EXPECT_TRUE(scan_int_pair("800,600", a, b));
    EXPECT_EQ(b, 600);
    EXPECT_FALSE(scan_int_pair("800", a, b));
    EXPECT_FALSE(scan_int_pair("800,", a, b));
}

TEST(CalibPointCount, OnlyGridSizesPass) {
    for (int n : {4, 6, 8, 9, 12, 15, 16, 20, 24, 25, 30, 35, 36, 42, 49}) {
        int m = n;
        EXPECT_EQ(ValidateCalibPointCount(m), 1) << n;
        EXPECT_EQ(m, n);
    }
    for (int n : {-1, 0, 1, 2, 3, 5, 10, 18, 48, 56, 64, 100}) {
        int m = n;
        EXPECT_EQ(ValidateCalibPointCount(m), 0) << n;
        EXPECT_EQ(m, 9);
    }
}

TEST(DeviceProfile, DefaultsStayWithoutAFile) {
    Folder folder;
    platform::ScopedCapture log;
    CDeviceProfile profile(folder.path);
    EXPECT_EQ(profile.Load(1), 0);
    EXPECT_TRUE(log.contains("Can't find the Data File!!!"));
    const DeviceProfileValues& v = profile.values();
    EXPECT_TRUE(v.polled());
    EXPECT_EQ(v.device_width, 800);
    EXPECT_EQ(v.device_height, 600);
    EXPECT_EQ(v.match_distance, 64u);
    EXPECT_EQ(v.release_timeout_ms, 70);
    EXPECT_FLOAT_EQ(v.smoothing_weight, 0.618f);
    EXPECT_EQ(v.gain_register, 0x46u);
    EXPECT_EQ(v.lens1[1], 1.0f);
    EXPECT_EQ(profile.vendor_id(), 0x2300);
    EXPECT_EQ(profile.product_id(), 1);
}

TEST(DeviceProfile, AppliesTheLineOfTheProductIdFromAReadOnlyFile) {
    Folder folder;
    const DeviceProfileValues want = sample_values(0x1B);
    folder.write("Data.dat",
                 {"# header line", format_profile_line(sample_values(0x1A)), format_profile_line(want)});
    fs::permissions(folder.path / "Data.dat", fs::perms::owner_read);
    fs::permissions(folder.path, fs::perms::owner_read | fs::perms::owner_exec);
    CDeviceProfile profile(folder.path);
    ASSERT_EQ(profile.Load(0x1B), 1);
    expect_same(profile.values(), want);
    EXPECT_FALSE(profile.values().polled());
    EXPECT_EQ(profile.values().threshold, 0x1Au);
}

TEST(DeviceProfile, FlagsOutsideTheirRangeKeepThePreviousValueAndCountsBecomeGrids) {
    DeviceProfileValues v = sample_values(1);
    v.wizard_enabled = 2;
    v.debug_print = 5;
    v.calib_point_count = 10;
    const auto parsed = parse_profile_line(format_profile_line(v), DeviceProfileValues{});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->wizard_enabled, 0);
    EXPECT_EQ(parsed->debug_print, 1);
    EXPECT_EQ(parsed->calib_point_count, 9);
}

TEST(DeviceProfile, ALineThatDoesNotParseCompletelyIsNotApplied) {
    const std::string good = format_profile_line(sample_values(1));
    std::vector<std::string_view> tokens = split_tokens(good);
    ASSERT_EQ(tokens.size(), static_cast<std::size_t>(DATA_LINE_TOKENS));
    auto with_token = [&](std::size_t index, std::string_view text) {
        std::string line;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (i == index && text.empty()) continue;
            line += (i == index ? text : tokens[i]);
            line += ' ';
        }
        return line;
    };
    struct Case {
        const char* why;
        std::string line;
    };
    const Case cases[] = {
        {"49 tokens", with_token(49, "")},          {"size without height", with_token(5, "800")},
        {"gain not a number", with_token(2, "x3")}, {"lens coefficient not a number", with_token(12, "e5")},
        {"margin infinite", with_token(44, "inf")}, {"threshold not hex", with_token(3, "zz")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Folder folder;
        folder.write("Data.dat", {c.line});
        CDeviceProfile profile(folder.path);
        platform::ScopedCapture log;
        EXPECT_EQ(profile.Load(1), 0);
        expect_same(profile.values(), DeviceProfileValues{});
    }
    Folder folder;
    folder.write("Data.dat", {good + "\textra tokens are ignored"});
    CDeviceProfile profile(folder.path);
    EXPECT_EQ(profile.Load(1), 1);
}

TEST(DeviceProfile, ANewProductIdStartsFromTheDefaults) {
    Folder folder;
    folder.write("Data.dat", {format_profile_line(sample_values(1))});
    CDeviceProfile profile(folder.path);
    ASSERT_EQ(profile.Load(1), 1);
    EXPECT_EQ(profile.values().device_width, 1000);
    platform::ScopedCapture log;
    EXPECT_EQ(profile.Load(2), 0);
    EXPECT_TRUE(log.contains("Not Find PID in the File!"));
    expect_same(profile.values(), DeviceProfileValues{});
    EXPECT_EQ(profile.product_id(), 2);
}

TEST(CmosFile, ReadsTheFirstSectionOfTheProductId) {
    CCmosFile cmos;
    auto in = scrambled({"PID  0001", "10  20", "PID 2", "3 4", "0x05\t0x6", "PID 2", "7 8"});
    ASSERT_EQ(cmos.LoadFrom(in, 2), 1);
    EXPECT_EQ(cmos.entries(), (std::vector<std::uint16_t>{0x0403, 0x0605}));
    auto in1 = scrambled({"PID  0001", "10  20", "PID 2", "3 4"});
    ASSERT_EQ(cmos.LoadFrom(in1, 1), 1);
    EXPECT_EQ(cmos.entries(), (std::vector<std::uint16_t>{0x2010}));
}

TEST(CmosFile, ABadPairEndsTheReadingAndAMissingSectionEmptiesTheList) {
    CCmosFile cmos;
    auto in = scrambled({"PID 1", "1 2", "3", "5 6"});
    EXPECT_EQ(cmos.LoadFrom(in, 1), 0);
    EXPECT_EQ(cmos.entries(), (std::vector<std::uint16_t>{0x0201}));
    auto none = scrambled({"PID 1", "1 2"});
    EXPECT_EQ(cmos.LoadFrom(none, 9), 0);
    EXPECT_TRUE(cmos.entries().empty());
    Folder folder;
    CCmosFile missing(folder.path);
    missing.set_entries({1, 2});
    platform::ScopedCapture log;
    EXPECT_EQ(missing.Load(1), 0);
    EXPECT_TRUE(missing.entries().empty());
}

TEST(ClassList, SkipsTheHeaderAndTrimsClassNames) {
    CClassList list;
    auto in = scrambled({"header", "1 slide\tshow  ", "2\tboard", "7 other"});
    ASSERT_EQ(list.LoadFrom(in), 1);
    const std::vector<std::pair<int, std::string>> want{{1, "slide\tshow"}, {2, "board"}, {7, "other"}};
    EXPECT_EQ(list.entries(), want);
    auto bad = scrambled({"header", "1 a", "x b", "2 c"});
    EXPECT_EQ(list.LoadFrom(bad), 0);
    ASSERT_EQ(list.entries().size(), 1u);
    Folder folder;
    CClassList missing(folder.path);
    platform::ScopedCapture log;
    EXPECT_EQ(missing.Load(), 0);
    EXPECT_TRUE(log.contains("Can't open the SW.dat file!"));
}

TEST(DefaultProfileFiles, StagedFilesReadBack) {
    const char* stage = std::getenv("QB_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    CDeviceProfile profile{fs::path(stage)};
    EXPECT_EQ(profile.Load(0x0001), 1);
    EXPECT_FALSE(profile.values().polled());
    EXPECT_EQ(profile.Load(0x0002), 1);
    EXPECT_TRUE(profile.values().polled());
    CCmosFile cmos{fs::path(stage)};
    EXPECT_EQ(cmos.Load(0x0001), 1);
    CClassList classes{fs::path(stage)};
    EXPECT_EQ(classes.Load(), 1);
}
