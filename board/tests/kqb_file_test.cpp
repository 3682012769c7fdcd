#include "board/page/kqb_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/tests/page_fixture.h"
#include "platform/tests/hostile_fs.h"
#include "raster/records/dib_record.h"

namespace board {
namespace {

namespace fs = std::filesystem;
using testing::FakeOwner;
using testing::pixel;

struct TempDir {
    TempDir() {
        path = fs::temp_directory_path() /
               ("board_kqb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
    std::string file(const char* name) const { return (path / name).string(); }
    fs::path path;
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool same_dib(const raster::packed_dib* a, const raster::packed_dib* b) {
    if (!a || !b) return a == b;
    return raster::dib_total_size(a) == raster::dib_total_size(b) &&
           raster::dib_width(a) == raster::dib_width(b) && raster::dib_height(a) == raster::dib_height(b) &&
           std::memcmp(raster::dib_bits(a), raster::dib_bits(b),
                       static_cast<std::size_t>(raster::dib_stride(a)) * raster::dib_height(a)) == 0;
}

struct Document {
    Document(int w = 96, int h = 64) : list(&owner, w, h) { list.new_document(); }
    FakeOwner owner;
    kest_file_data list;
};

// Three pages: ink of every alpha, a photo-like background (raw record), a flat one (run record).
void fill_sample(Document& d) {
    d.list.add_page(page_position::AtEnd);
    d.list.add_page(page_position::AtEnd);
    for (int i = 0; i < 3; ++i) {
        d.list.select_page(i);
        draw_layer& ink = *d.list.current_page()->draw;
        for (int x = 0; x < 60; ++x)
            draw_layer_blend_pixel(ink, x + i, 10 + x / 3, raster::rgb(x * 4, 200, i * 50), x / 60.0f);
    }
    d.list.select_page(0);
    raster::packed_dib* photo = raster::dib_create(96, 64, true, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            raster::dib_set_pixel(photo, x, y, raster::rgb(x * 3, y * 5, (x * y) & 255), 1, false);
    d.list.set_page_background(photo);
    raster::dib_free(photo);
    d.list.select_page(1);
    raster::packed_dib* flat = raster::dib_create(96, 64, true, raster::rgb(0, 0, 180));
    d.list.set_page_background(flat);
    raster::dib_free(flat);
    d.list.current_page()->opacity = 0.5f;
}

TEST(KqbFile, RoundTripsEveryLayerExactly) {
    TempDir dir;
    Document a;
    fill_sample(a);
    const std::string path = dir.file("lesson.kqb");
    ASSERT_EQ(a.list.save_file(path.c_str()), 1);
    const std::string bytes = read_all(path);
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x21);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x01);

    Document b(96, 64);
    std::vector<std::int32_t> old_ids;
    for (int i = 0; i < a.list.count(); ++i) old_ids.push_back(a.list.page(i)->id);
    ASSERT_EQ(b.list.open_file(path.c_str()), 1);
    ASSERT_EQ(b.list.count(), 3);
    EXPECT_EQ(b.list.current(), 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const page_node& x = *a.list.page(i);
        const page_node& y = *b.list.page(i);
        EXPECT_EQ(y.opacity, x.opacity);
        EXPECT_EQ(y.draw->kind, x.draw->kind);
        EXPECT_TRUE(same_dib(y.draw->colour, x.draw->colour));
        EXPECT_TRUE(same_dib(y.draw->alpha, x.draw->alpha));
        EXPECT_EQ(y.draw->painted.left, x.draw->painted.left);
        EXPECT_EQ(y.draw->painted.bottom, x.draw->painted.bottom);
        EXPECT_TRUE(same_dib(y.back->picture, x.back->picture));
        for (std::int32_t id : old_ids) EXPECT_NE(y.id, id);
    }
    EXPECT_FALSE(b.owner.modified);
}

TEST(KqbFile, WriterStoresAtMostTenPages) {
    Document a(32, 24);
    for (int i = 1; i < 12; ++i) a.list.add_page(page_position::AtEnd);  // past the limit on purpose
    ASSERT_EQ(a.list.count(), 12);
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(kqb_write_stream(f, a.list), 1);
    std::rewind(f);
    Document b(32, 24);
    ASSERT_EQ(kqb_read_stream(f, b.list), 1);
    EXPECT_EQ(b.list.count(), 10);
    std::fclose(f);
}

TEST(KqbFile, BadMagicLeavesTheDocumentAlone) {
    TempDir dir;
    Document d;
    fill_sample(d);
    const std::string path = dir.file("bad.kqb");
    write_all(path, std::string("\x22\x01") + std::string(40, '\0'));
    EXPECT_EQ(d.list.read_kqb(path.c_str()), 0);
    EXPECT_EQ(d.list.count(), 3);
}

TEST(KqbFile, RefusedHeaders) {
    struct Case {
        const char* why;
        std::int32_t current, count;
    };
    const Case cases[] = {{"no pages", 0, 0}, {"negative count", 0, -4}, {"more than ten", 0, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string bytes("\x21\x01", 2);
        for (std::int32_t v : {96, 64, c.current, c.count})
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        TempDir dir;
        const std::string path = dir.file("header.kqb");
        write_all(path, bytes);
        Document d;
        EXPECT_EQ(d.list.read_kqb(path.c_str()), 0);
        EXPECT_EQ(d.list.count(), 0);  // freed before the count was read
        // Opening it fails with the open document as it was.
        Document open;
        fill_sample(open);
        open.owner.modified = true;
        const std::int32_t page = open.list.current_page_id();
        EXPECT_EQ(open.list.open_file(path.c_str()), 0);
        EXPECT_EQ(open.list.count(), 3);
        EXPECT_EQ(open.list.current_page_id(), page);
        EXPECT_TRUE(open.owner.modified);
    }
}

TEST(KqbFile, RecordShorterThanABitmapHeaderIsRefused) {
    // One page whose ink record is a zlib record stored as it stands, 32 bytes: less than a header.
    std::string bytes("\x21\x01", 2);
    const auto put32 = [&](std::int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); };
    for (std::int32_t v : {24, 16, 0, 1}) put32(v);
    put32(1);                             // shown
    bytes.append("\x00\x00\x80\x3f", 4);  // opacity 1.0
    put16(1);                             // alpha kind
    put32(24);
    put32(16);
    put16(0xFFFC);
    put32(32);
    put32(32);
    bytes.append(32, '\x28');
    TempDir dir;
    const std::string path = dir.file("short.kqb");
    write_all(path, bytes);
    Document d;
    EXPECT_EQ(d.list.read_kqb(path.c_str()), 0);
}

TEST(KqbFile, EveryTruncationFailsCleanly) {
    Document a(24, 16);
    fill_sample(a);
    std::FILE* f = std::tmpfile();
    ASSERT_EQ(kqb_write_stream(f, a.list), 1);
    const long size = std::ftell(f);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::rewind(f);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::FILE* g = std::tmpfile();
        std::fwrite(bytes.data(), 1, cut, g);
        std::rewind(g);
        Document d(24, 16);
        EXPECT_EQ(kqb_read_stream(g, d.list), 0) << cut;
        std::fclose(g);
    }
    // Opened from a file, a cut-off document leaves the open one untouched, ink included.
    TempDir dir;
    const std::string path = dir.file("cut.kqb");
    Document open(24, 16);
    fill_sample(open);
    const raster::COLORREF ink = pixel(open.list.page(0)->draw->colour, 5, 11);
    for (std::size_t cut : {std::size_t{1}, std::size_t{18}, bytes.size() / 2, bytes.size() - 1}) {
        write_all(path, bytes.substr(0, cut));
        EXPECT_EQ(open.list.open_file(path.c_str()), 0) << cut;
        ASSERT_EQ(open.list.count(), 3) << cut;
        EXPECT_EQ(pixel(open.list.page(0)->draw->colour, 5, 11), ink) << cut;
    }
}

// Patches the first page record of a written file.
std::string sample_file(Document& a) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(kqb_write_stream(f, a.list), 1);
    const long size = std::ftell(f);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

int read_bytes(const std::string& bytes, Document& d) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const int r = kqb_read_stream(f, d.list);
    std::fclose(f);
    return r;
}

TEST(KqbFile, SizesAndOpacitiesFromTheFileAreChecked) {
    Document a(24, 16);
    const std::string good = sample_file(a);
    constexpr std::size_t OPACITY = 18 + 4, LAYER_WIDTH = 18 + 8 + 2;
    {
        std::string bytes = good;
        const float nan = std::nanf("");
        std::memcpy(&bytes[OPACITY], &nan, 4);
        Document d(24, 16);
        ASSERT_EQ(read_bytes(bytes, d), 1);
        EXPECT_EQ(d.list.page(0)->opacity, 1.0f);
        const float big = 7.5f;
        std::memcpy(&bytes[OPACITY], &big, 4);
        ASSERT_EQ(read_bytes(bytes, d), 1);
        EXPECT_EQ(d.list.page(0)->opacity, 1.0f);
    }
    for (std::int32_t width : {25, 0, -3, 1 << 30}) {
        std::string bytes = good;
        std::memcpy(&bytes[LAYER_WIDTH], &width, 4);
        Document d(24, 16);
        EXPECT_EQ(read_bytes(bytes, d), 0) << "a layer of width " << width << " over a 24-pixel DIB";
    }
    {
        std::string bytes = good;
        const std::int32_t current = 9;
        std::memcpy(&bytes[10], &current, 4);
        Document d(24, 16);
        ASSERT_EQ(read_bytes(bytes, d), 1);
        EXPECT_EQ(d.list.current(), 0);
        EXPECT_EQ(d.list.page(0)->shown, 1);
    }
}

TEST(KqbFile, ElevenSoundPagesAreRefusedAndTenRead) {
    Document a(32, 24);
    for (int i = 1; i < MAX_PAGES; ++i) a.list.add_page(page_position::AtEnd);
    const std::string ten = sample_file(a);
    // Blank pages are written alike, so one more copy of the last page record makes eleven sound ones.
    const std::size_t record = (ten.size() - 18) / MAX_PAGES;
    ASSERT_EQ(18 + record * MAX_PAGES, ten.size());
    std::string eleven = ten + ten.substr(ten.size() - record);
    const std::int32_t count = MAX_PAGES + 1;
    std::memcpy(&eleven[14], &count, 4);
    Document d(32, 24);
    ASSERT_EQ(read_bytes(ten, d), 1);
    EXPECT_EQ(d.list.count(), MAX_PAGES);
    EXPECT_EQ(read_bytes(eleven, d), 0);
    EXPECT_EQ(d.list.count(), 0);
}

// Little-endian bytes of a crafted document.
struct KqbBytes {
    std::string b;
    KqbBytes& i32(std::int32_t v) { return b.append(reinterpret_cast<const char*>(&v), 4), *this; }
    KqbBytes& u16(std::uint16_t v) { return b.append(reinterpret_cast<const char*>(&v), 2), *this; }
    KqbBytes& head(std::int32_t w, std::int32_t h, std::int32_t pages) {
        return u16(KQB_MAGIC).i32(w).i32(h).i32(0).i32(pages);
    }
    // A 24-bit run record of w x h with the runs given (y, x, length) in one colour.
    KqbBytes& runs(std::int32_t w, std::int32_t h, std::int32_t count) {
        u16(raster::RECORD_RUNS).i32(1).i32(w).i32(h);
        for (std::int32_t y = 0; y < count; ++y)
            u16(std::uint16_t(y)).u16(0).u16(std::uint16_t(w)).b.append("\x10\x20\x30", 3);
        return u16(0xFFFF).i32(count);
    }
    // A page of opaque ink and a picture background, both as run records with `count` runs.
    KqbBytes& page(std::int32_t w, std::int32_t h, std::int32_t count) {
        i32(1).i32(0x3f800000).u16(0).i32(w).i32(h).runs(w, h, count).u16(KQB_LAYER_END);
        return i32(w).i32(h).u16(1).runs(w, h, count);
    }
};

TEST(KqbFile, SmallDocumentsThatStateHugePagesAreRefusedWithinTheBudget) {
    struct Case {
        const char* why;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Pages of 32767 x 5400: over the budget whatever the layers hold.
    cases.push_back({"a page size past the budget", KqbBytes().head(32767, 5400, 1).page(32767, 5400, 0).b});
    // Layers larger than the stored page: a document never holds them.
    cases.push_back({"layers past the page size", KqbBytes().head(96, 64, 1).page(32767, 5400, 0).b});
    cases.push_back({"taller layers than the page", KqbBytes().head(32, 24, 1).page(32, 25, 25).b});
    // Ten wide pages whose records have no runs at all, with bytes enough behind them for the rows
    // they state: a sound record has a run in every row.
    KqbBytes empty_runs;
    empty_runs.head(32767, 30, MAX_PAGES);
    for (int i = 0; i < MAX_PAGES; ++i) empty_runs.page(32767, 30, 0);
    empty_runs.b.append(30 * 9 + 6, '\0');
    cases.push_back({"ten pages of empty run lists", empty_runs.b});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_LT(c.bytes.size(), 1024u);
        const test_support::ChildRun run = test_support::run_in_child([&] {
            Document d(96, 64);
            return read_bytes(c.bytes, d) == 0 && d.list.count() <= 1 ? 0 : 1;
        });
        ASSERT_TRUE(run.exited) << "the reader crashed";
        EXPECT_EQ(run.code, 0) << "the document was read";
        EXPECT_LT(run.peak_growth_kib * 1024, raster::READ_BUDGET_BYTES) << run.peak_growth_kib << " KiB";
    }
    // The same records with a run in every row and a page that holds them are a sound document.
    Document d(96, 64);
    EXPECT_EQ(read_bytes(KqbBytes().head(96, 64, 1).page(96, 64, 64).b, d), 1);
}

TEST(KqbFile, ShortWritesAreFailures) {
    Document a;
    fill_sample(a);
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(kqb_write_stream(full, a.list), 0);
    std::fclose(full);
}

TEST(KqbFile, FailedSavesKeepWhatWasThere) {
    TempDir dir;
    Document a;
    fill_sample(a);
    EXPECT_EQ(a.list.write_kqb(dir.file("missing/inner.kqb").c_str()), 0);
    fs::create_directories(dir.path / "folder.kqb");
    EXPECT_EQ(a.list.write_kqb(dir.file("folder.kqb").c_str()), 0);
    EXPECT_TRUE(fs::is_directory(dir.path / "folder.kqb"));
    EXPECT_EQ(a.list.write_kqb("/dev/null"), 0);  // never renamed over
}

TEST(KqbFile, AFullDiskKeepsTheOldDocument) {
    test_support::SmallFs small(16 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.why();
    Document a;
    fill_sample(a);
    const std::string path = (small.path() / "lesson.kqb").string();
    write_all(path, "old lesson");
    EXPECT_EQ(a.list.write_kqb(path.c_str()), 0);
    EXPECT_EQ(read_all(path), "old lesson");
    EXPECT_EQ(std::distance(fs::directory_iterator(small.path()), fs::directory_iterator()), 1);
}

TEST(KqbFile, ALinkedDocumentIsWrittenThroughAndKeepsItsMode) {
    Document a;
    fill_sample(a);
    TempDir dir;
    fs::create_directories(dir.path / "real");
    const std::string real = dir.file("real/lesson.kqb");
    write_all(real, "old lesson");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("real/lesson.kqb", dir.path / "lesson.kqb");
    ASSERT_EQ(a.list.write_kqb(dir.file("lesson.kqb").c_str()), 1);
    EXPECT_TRUE(fs::is_symlink(dir.path / "lesson.kqb"));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    Document b;
    EXPECT_EQ(b.list.read_kqb(real.c_str()), 1);
    EXPECT_EQ(b.list.count(), 3);
}

TEST(KqbFile, ReadOnlyFolderKeepsTheOldFile) {
    TempDir dir;
    Document a;
    fill_sample(a);
    const std::string path = dir.file("keep.kqb");
    write_all(path, "old contents");
    fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
    if (::access(dir.path.c_str(), W_OK) != 0) {
        EXPECT_EQ(a.list.write_kqb(path.c_str()), 0);
    } else {
        // Folder permissions do not bind root: the save runs in a child that has given up root.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
            ::_exit(a.list.write_kqb(path.c_str()) == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the save into a read-only folder did not fail";
    }
    EXPECT_EQ(read_all(path), "old contents");
    fs::permissions(dir.path, fs::perms::owner_all);
}

struct Written {
    static std::vector<std::string> names;
    static int fail_on;
    static int write(const char* path, const raster::packed_dib* picture) {
        names.push_back(fs::path(path).filename().string());
        return picture && static_cast<int>(names.size()) != fail_on;
    }
};
std::vector<std::string> Written::names;
int Written::fail_on = -1;

TEST(KqbFile, ExportWritesEveryPageThenTheCurrentOne) {
    Document d(32, 24);
    d.list.add_page(page_position::AtEnd);
    d.list.add_page(page_position::AtEnd);
    picture_codecs codecs;
    codecs.write_jpeg = &Written::write;
    codecs.write_bmp = &Written::write;
    d.list.set_codecs(codecs);
    Written::names.clear();
    Written::fail_on = -1;
    EXPECT_EQ(d.list.save_file("/tmp/out/board.jpg"), 1);
    EXPECT_EQ(Written::names,
              (std::vector<std::string>{"board(1).jpg", "board(2).jpg", "board(3).jpg", "board.jpg"}));
    for (const char* refused : {"/tmp/out/board.png", "/tmp/out/board.jpeg"}) {
        Written::names.clear();
        EXPECT_EQ(d.list.save_file(refused), 0);
        EXPECT_TRUE(Written::names.empty());
    }
    Written::names.clear();
    Written::fail_on = 2;  // board(2).BMP
    EXPECT_EQ(d.list.save_file("/tmp/out/board.BMP"), 0);
    EXPECT_EQ(Written::names.size(), 4u);
}

}  // namespace
}  // namespace board

namespace board {
namespace {

TEST(KqbFile, PicturesOpenAsInkAndPagesExportAsPictures) {
    TempDir dir;
    Document d(64, 48);
    raster::packed_dib* picture = raster::dib_create(20, 10, true, raster::rgb(0, 128, 255));
    const std::string bmp = dir.file("photo.bmp");
    ASSERT_EQ(raster_picture_codecs().write_bmp(bmp.c_str(), picture), 1);
    raster::dib_free(picture);
    ASSERT_EQ(d.list.open_file(bmp.c_str()), 1);
    ASSERT_EQ(d.list.count(), 1);
    const draw_layer& ink = *d.list.current_page()->draw;
    EXPECT_EQ(pixel(ink.colour, 22, 19), raster::rgb(0, 128, 255));
    EXPECT_EQ(pixel(ink.alpha, 21, 19), 0u);
    d.list.add_page(page_position::AtEnd);
    const std::string out = dir.file("board.BMP");
    ASSERT_EQ(d.list.save_file(out.c_str()), 1);
    for (const char* name : {"board(1).BMP", "board(2).BMP", "board.BMP"})
        EXPECT_TRUE(fs::exists(dir.path / name)) << name;
}

}  // namespace
}  // namespace board
