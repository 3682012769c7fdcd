#include "raster/records/dib_record.h"
#include "platform/tests/hostile_fs.h"
#include "raster/records/file_io.h"
#include "raster/records/skin_package.h"
#include "raster/tests/lzari_test_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace raster;

namespace {

struct DibFree {
    void operator()(void* p) const { dib_mem_free(p); }
};
using Dib = std::unique_ptr<packed_dib, DibFree>;

// Runs `write` against a temporary stream and returns what it wrote.
template <typename Fn>
std::string written(Fn&& write) {
    std::FILE* f = std::tmpfile();
    write(f);
    std::string out;
    std::fseek(f, 0, SEEK_END);
    out.resize(std::size_t(std::ftell(f)));
    std::rewind(f);
    if (!out.empty()) {
        EXPECT_EQ(std::fread(out.data(), 1, out.size(), f), out.size());
    }
    std::fclose(f);
    return out;
}

Dib read_back(const std::string& bytes) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    Dib dib(pack_read_dib_record(f));
    std::fclose(f);
    return dib;
}

bool same_dib(const packed_dib* a, const packed_dib* b) {
    return a && b && dib_total_size(a) == dib_total_size(b) && std::memcmp(a, b, dib_total_size(a)) == 0;
}

Dib alternating(int w, int h) {
    Dib d(dib_create(w, h, true, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dib_set_pixel(d.get(), x, y, (x + y) % 2 ? rgb(255, 0, 0) : rgb(0, 0, 255), 1, false);
    return d;
}

std::string le16(std::uint16_t v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}
std::string le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

}  // namespace

TEST(DibRecord, WhitePictureIsAShortRunRecord) {
    Dib white(dib_create(100, 50, true, rgb(255, 255, 255)));
    const std::string rec =
        written([&](std::FILE* f) { EXPECT_EQ(pack_write_dib_record(f, white.get()), 1); });
    EXPECT_EQ(rec.size(), 470u);  // 2 + 12 + 50 runs x 9 + 2 + 4
    EXPECT_EQ(rec.substr(0, 2), le16(RECORD_RUNS));
    EXPECT_EQ(rec.substr(rec.size() - 6), le16(RUN_LIST_END) + le32(50));
    EXPECT_TRUE(same_dib(read_back(rec).get(), white.get()));
}

TEST(DibRecord, RunsThatDoNotPayGoRaw) {
    Dib busy = alternating(7, 3);
    const std::string rec =
        written([&](std::FILE* f) { EXPECT_EQ(pack_write_dib_record(f, busy.get()), 1); });
    EXPECT_EQ(rec.size(), 6 + dib_total_size(busy.get()));
    EXPECT_EQ(rec.substr(0, 2), le16(RECORD_RAW));
    EXPECT_TRUE(same_dib(read_back(rec).get(), busy.get()));
}

TEST(DibRecord, TheChoiceBoundaryIsStrict) {
    // 8-bit, 6 x 1: two runs give 3 x 2 = 6 = w x h, still a run record; three runs go raw.
    struct Case {
        const char* why;
        std::uint8_t pixels[6];
        std::uint16_t tag;
    };
    const Case cases[] = {{"two runs", {1, 1, 1, 2, 2, 2}, RECORD_RUNS},
                          {"three runs", {1, 1, 2, 2, 3, 3}, RECORD_RAW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Dib d(dib_create(6, 1, false, 0));
        std::memcpy(dib_pixel_ptr(d.get(), 0, 0), c.pixels, 6);
        const std::string rec =
            written([&](std::FILE* f) { EXPECT_EQ(pack_write_dib_record(f, d.get()), 1); });
        EXPECT_EQ(rec.substr(0, 2), le16(c.tag));
        EXPECT_TRUE(same_dib(read_back(rec).get(), d.get()));
    }
}

TEST(DibRecord, ARunRecordLosesAPaletteThatRawAndZlibKeep) {
    std::uint8_t rgb3[256 * 3] = {10, 20, 30, 40, 50, 60};
    Dib pal(dib_create_palette(8, 4, 256, rgb3));
    ASSERT_TRUE(pal);
    std::memset(dib_pixel_ptr(pal.get(), 0, 1), 1, 8);
    const std::string runs =
        written([&](std::FILE* f) { EXPECT_EQ(pack_write_dib_record(f, pal.get()), 1); });
    Dib grey = read_back(runs);
    ASSERT_TRUE(grey);
    EXPECT_EQ(dib_palette(grey.get())[4], 1);  // entry 1 is grey again
    EXPECT_EQ(std::memcmp(dib_bits(grey.get()), dib_bits(pal.get()), 4 * dib_stride(pal.get())), 0);

    const std::string z =
        written([&](std::FILE* f) { EXPECT_GT(pack_write_dib_record_zlib(f, pal.get()), 0u); });
    EXPECT_TRUE(same_dib(read_back(z).get(), pal.get()));
}

TEST(DibRecord, ZlibRecordsRoundTripAndStoreWhatDoesNotShrink) {
    Dib flat(dib_create(640, 480, true, rgb(1, 2, 3)));
    std::size_t n = 0;
    const std::string rec = written([&](std::FILE* f) { n = pack_write_dib_record_zlib(f, flat.get()); });
    EXPECT_EQ(n, rec.size());
    EXPECT_LT(rec.size(), dib_total_size(flat.get()) / 100);
    EXPECT_TRUE(same_dib(read_back(rec).get(), flat.get()));
    // A blank full-screen layer packs about as tightly as deflate can; it still reads back.
    Dib blank(dib_create(1920, 1080, true, rgb(255, 255, 255)));
    const std::string blank_rec = written([&](std::FILE* f) { pack_write_dib_record_zlib(f, blank.get()); });
    EXPECT_LT(blank_rec.size(), dib_total_size(blank.get()) / 500);
    EXPECT_TRUE(same_dib(read_back(blank_rec).get(), blank.get()));

    // Equal sizes mean stored bytes, read without inflating.
    Dib small = alternating(3, 2);
    const std::size_t total = dib_total_size(small.get());
    const std::string stored = le16(RECORD_ZLIB) + le32(std::uint32_t(total)) + le32(std::uint32_t(total)) +
                               std::string(reinterpret_cast<const char*>(small.get()), total);
    EXPECT_TRUE(same_dib(read_back(stored).get(), small.get()));

    // Noise does not shrink: the packer hands back the source and its own length.
    std::string noise(4096, '\0');
    std::srand(3);
    for (char& c : noise) c = char(std::rand() >> 7);
    std::size_t packed = 0;
    std::unique_ptr<std::uint8_t, DibFree> block(pack_zlib_pack(noise.data(), noise.size(), &packed));
    ASSERT_TRUE(block);
    EXPECT_EQ(packed, noise.size());
    EXPECT_EQ(std::memcmp(block.get(), noise.data(), noise.size()), 0);
}

namespace {

// What the zlib library itself makes of a stream: the block when it inflates to exactly `size` bytes,
// zeros otherwise.
std::string zlib_unpacked(const std::string& packed, std::size_t size) {
    std::string out(size, '\0');
    uLongf n = uLongf(size);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &n,
                              reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
    if (rc != Z_OK || n != size) out.assign(size, '\0');
    return out;
}

std::string zlib_packed(const std::string& data, int level, int strategy) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    std::string out(deflateBound(&z, uLong(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

}  // namespace

TEST(DibRecord, UnpackingGivesWhatZlibGivesForSoundAndDamagedStreams) {
    std::string blank(100000, '\xff'), strokes(100000, '\xff'), noise(20000, '\0');
    for (std::size_t i = 0; i < strokes.size(); i += 700)
        strokes.replace(i, 8, std::string("\x14\x28\xc8\x14\x28\xc8", 6) + "ab");
    std::srand(5);
    for (char& c : noise) c = char(std::rand() >> 5);
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const std::string* data : {&blank, &strokes, &noise}) {
        for (int level : {0, 1, 6, 9}) {
            for (int strategy : strategies) {
                const std::string z = zlib_packed(*data, level, strategy);
                std::string bad_sum = z, bad_body = z;
                bad_sum.back() = char(bad_sum.back() ^ 1);
                bad_body[z.size() / 2] = char(bad_body[z.size() / 2] ^ 0x10);
                const struct {
                    const char* what;
                    std::string packed;
                    std::size_t size;
                } cases[] = {
                    {"sound", z, data->size()},
                    {"trailing bytes", z + "tail", data->size()},
                    {"stated one byte short", z, data->size() - 1},
                    {"stated one byte long", z, data->size() + 1},
                    {"cut short", z.substr(0, z.size() - 3), data->size()},
                    {"wrong check sum", bad_sum, data->size()},
                    {"damaged in the middle", bad_body, data->size()},
                };
                for (const auto& c : cases) {
                    SCOPED_TRACE(std::string(c.what) + " level " + std::to_string(level) + " strategy " +
                                 std::to_string(strategy) + " size " + std::to_string(data->size()));
                    if (c.packed.size() == c.size) continue;  // equal sizes mean stored bytes
                    std::unique_ptr<std::uint8_t, DibFree> block(
                        pack_zlib_unpack(c.size, c.packed.size(), c.packed.data()));
                    ASSERT_TRUE(block);
                    const std::string expected = zlib_unpacked(c.packed, c.size);
                    EXPECT_EQ(std::memcmp(block.get(), expected.data(), c.size), 0);
                    if (std::string(c.what) == "sound") {
                        EXPECT_EQ(expected, *data);
                    }
                }
            }
        }
    }
}

TEST(DibRecord, LzariRecordsDecodeToTheirDib) {
    Dib d = alternating(9, 5);
    const std::size_t total = dib_total_size(d.get());
    LzariTestEncoder enc;
    const auto stream =
        enc.encode(std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(d.get()),
                                             reinterpret_cast<const std::uint8_t*>(d.get()) + total));
    const std::string rec =
        le16(RECORD_LZARI) + le32(std::uint32_t(stream.size())) + std::string(stream.begin(), stream.end());
    EXPECT_TRUE(same_dib(read_back(rec).get(), d.get()));
    EXPECT_EQ(read_back(le16(RECORD_LZARI) + le32(6) + le32(0) + "ab"), nullptr);  // decodes to nothing
}

TEST(DibRecord, AFixedLzariStreamDecodesToItsPicture) {
    // Written once by the test encoder: a 7 x 3 24-bit picture whose rows repeat three colours (so the
    // stream holds matches as well as literals) with a white column 3.
    const std::uint8_t stream[] = {
        0x70, 0x00, 0x00, 0x00, 0xDF, 0x47, 0xDB, 0x6C, 0xE7, 0x3F, 0x71, 0x2E, 0x0F, 0x3D, 0xB3,
        0x58, 0xE4, 0x33, 0xC3, 0x0B, 0x5B, 0xCB, 0xFA, 0x0D, 0x93, 0x03, 0x75, 0xD4, 0x8D, 0x4F,
        0x72, 0x14, 0x7E, 0x12, 0xF3, 0x15, 0x34, 0x6A, 0x14, 0x7F, 0xB2, 0x28, 0x7A, 0xC0, 0x70,
        0xC5, 0x2F, 0x9E, 0x76, 0x4F, 0x34, 0x31, 0xF1, 0xFE, 0xF9, 0xEF, 0xDD, 0x80,
    };
    const std::string rec = le16(RECORD_LZARI) + le32(std::uint32_t(sizeof stream)) +
                            std::string(reinterpret_cast<const char*>(stream), sizeof stream);
    Dib d = read_back(rec);
    ASSERT_TRUE(d);
    ASSERT_EQ(dib_total_size(d.get()), 112u);
    const COLORREF colours[3] = {rgb(200, 30, 40), rgb(20, 180, 60), rgb(10, 40, 220)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(dib_get_pixel(d.get(), x, y), x == 3 ? rgb(255, 255, 255) : colours[(x + y) % 3])
                << x << "," << y;
}

TEST(DibRecord, RefusesBrokenRecordsAndLeavesNoBlock) {
    const std::string head = le16(RECORD_RUNS) + le32(0) + le32(2) + le32(1);
    const std::string run = le16(0) + le16(0) + le16(2) + "\x7f";
    Dib small = alternating(3, 2);
    const std::size_t total = dib_total_size(small.get());
    const std::string raw_body(reinterpret_cast<const char*>(small.get()), total);
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"unknown tag", le16(0x1234) + le32(0)},
        {"empty", ""},
        {"run count differs", head + run + le16(RUN_LIST_END) + le32(2)},
        {"run past the row", head + le16(0) + le16(1) + le16(2) + "\x7f" + le16(RUN_LIST_END) + le32(1)},
        {"empty run right of the row",
         head + run + le16(0) + le16(2) + le16(0) + "\x7f" + le16(RUN_LIST_END) + le32(2)},
        {"runs painting more than the picture", head + run + run + le16(RUN_LIST_END) + le32(2)},
        {"run below the picture", head + le16(1) + le16(0) + le16(1) + "\x7f" + le16(RUN_LIST_END) + le32(1)},
        {"run list cut short", head + run},
        {"zero width", le16(RECORD_RUNS) + le32(0) + le32(0) + le32(1)},
        {"huge picture in a tiny record",
         le16(RECORD_RUNS) + le32(1) + le32(30000) + le32(30000) + le16(RUN_LIST_END)},
        {"raw size one short",
         le16(RECORD_RAW) + le32(std::uint32_t(total - 1)) + raw_body.substr(0, total - 1)},
        {"raw size beyond the file", le16(RECORD_RAW) + le32(0xFFFFFFF0u) + raw_body},
        {"zlib garbage", le16(RECORD_ZLIB) + le32(std::uint32_t(total)) + le32(8) + "garbage!"},
        {"zlib huge unpacked size", le16(RECORD_ZLIB) + le32(0xFFFFFFFFu) + le32(8) + "garbage!"},
        {"zlib record shorter than a header", le16(RECORD_ZLIB) + le32(13) + le32(8) + "garbage!"},
        {"stored zlib record shorter than a header",
         le16(RECORD_ZLIB) + le32(13) + le32(13) + raw_body.substr(0, 13)},
        {"zlib size no inflation could reach", le16(RECORD_ZLIB) + le32(400u << 20) + le32(8) + "garbage!"},
        {"lzari size beyond the file", le16(RECORD_LZARI) + le32(1000) + "abc"},
    };
    const std::int64_t live = g_dib_live_blocks;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(read_back(c.bytes), nullptr);
        EXPECT_EQ(g_dib_live_blocks, live);
    }
}

TEST(DibRecord, AFullDiskIsAFailure) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full here";
    Dib d(dib_create(200, 100, true, rgb(9, 9, 9)));
    EXPECT_EQ(pack_write_dib_record(full, d.get()), 0);
    EXPECT_EQ(pack_write_dib_record_zlib(full, d.get()), 0u);
    std::fclose(full);
    EXPECT_EQ(pack_write_dib_record(nullptr, d.get()), 0);
}

TEST(SkinPackage, FindsItemsByLowerCasedName) {
    const std::filesystem::path dir = std::filesystem::current_path() / "skin_package_tmp";
    std::filesystem::create_directories(dir);
    const std::string base = (dir / "pens").string();
    Dib tip(dib_create(16, 16, false, 200));
    std::vector<SkinPackageItem> items(3);
    items[0].name = "Tip$pre.bmp";
    items[0].dib = tip.get();
    items[1].name = "notes.txt";
    items[1].bytes = "hello";
    items[2].name = "empty";
    ASSERT_EQ(skin_package_write(base, items), 1);
    EXPECT_EQ(std::filesystem::file_size(base + ".zzi"), SKIN_PACKAGE_INDEX_BYTES);

    std::size_t size = 0;
    Dib found(static_cast<packed_dib*>(pack_load_package_image("TIP$PRE.BMP", base, &size)));
    EXPECT_TRUE(same_dib(found.get(), tip.get()));
    EXPECT_GT(size, 10u);
    std::unique_ptr<char, DibFree> text(
        static_cast<char*>(pack_load_package_image("Notes.TXT", base, &size)));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text.get(), size), "hello");
    EXPECT_EQ(pack_load_package_image("empty", base), nullptr);  // size 0
    EXPECT_EQ(pack_load_package_image("missing", base), nullptr);
    EXPECT_EQ(pack_load_package_image(std::string(80, 'a').c_str(), base), nullptr);
    EXPECT_EQ(pack_load_package_image("notes.txt", base + "-none"), nullptr);

    // A wrong magic finds nothing.
    std::fstream idx(base + ".zzi", std::ios::in | std::ios::out | std::ios::binary);
    idx.put('\x01');
    idx.close();
    EXPECT_EQ(pack_load_package_image("notes.txt", base), nullptr);
}

TEST(SkinPackage, WithRoomForTheDataButNotTheIndexBothOldFilesStay) {
    test_support::SmallFs small(8 * 4096);
    if (!small.mounted()) GTEST_SKIP() << small.why();
    const std::string base = (small.path() / "pens").string();
    std::vector<SkinPackageItem> items(1);
    items[0].name = "curve.txt";
    items[0].bytes = "old";
    ASSERT_EQ(skin_package_write(base, items), 1);  // three of the eight pages
    const std::string old_index = test_support::file_text(base + ".zzi");
    // Five pages of data fit in the five left, and even with the old data's page freed the index's two
    // pages would not.
    items[0].bytes.assign(18000, 'n');
    EXPECT_EQ(skin_package_write(base, items), 0);
    EXPECT_EQ(test_support::file_text(base + ".zzd"), "old");
    EXPECT_EQ(test_support::file_text(base + ".zzi"), old_index);
    std::size_t size = 0;
    std::unique_ptr<char, DibFree> text(
        static_cast<char*>(pack_load_package_image("curve.txt", base, &size)));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text.get(), size), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(small.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(SkinPackage, AnItemPastTheEndOfTheDataIsRefusedBeforeItsBlockIsMade) {
    const std::filesystem::path dir = std::filesystem::current_path() / "skin_package_past_end";
    std::filesystem::create_directories(dir);
    const std::string base = (dir / "pens").string();
    std::vector<SkinPackageItem> items(1);
    items[0].name = "curve.txt";
    items[0].bytes = "0 1 2";
    ASSERT_EQ(skin_package_write(base, items), 1);
    // The entry now says 400 MiB at offset 1000 of a 5-byte data file.
    std::fstream idx(base + ".zzi", std::ios::in | std::ios::out | std::ios::binary);
    const std::uint32_t size = 400u << 20, offset = 1000;
    idx.seekp(8 + 68);
    for (int i = 0; i < 4; ++i) idx.put(char((size >> (8 * i)) & 0xFF));
    for (int i = 0; i < 4; ++i) idx.put(char((offset >> (8 * i)) & 0xFF));
    idx.close();
    EXPECT_EQ(pack_load_package_image("curve.txt", base), nullptr);

    // What the lookup asks of the data file once it stands at that offset: nothing is left there.
    std::FILE* f = std::fopen((base + ".zzd").c_str(), "rb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fseek(f, long(offset), SEEK_SET), 0);
    EXPECT_EQ(io::remaining(f), 0);
    EXPECT_FALSE(io::fits(f, 1));
    EXPECT_EQ(std::ftell(f), long(offset));
    std::fclose(f);
}

TEST(SkinPackage, IndexEntriesAreBounded) {
    std::vector<std::uint8_t> index(SKIN_PACKAGE_INDEX_BYTES, 0);
    index[0] = SKIN_PACKAGE_MAGIC & 0xFF;
    index[1] = SKIN_PACKAGE_MAGIC >> 8;
    index[4] = 0xFF, index[5] = 0xFF, index[6] = 0xFF, index[7] = 0xFF;  // count far above 100
    std::memset(&index[8], 'a', 64);                                     // first name never ends
    index[8 + 76] = 'b';                                                 // second is "b"
    std::vector<SkinPackageEntry> entries;
    ASSERT_TRUE(skin_package_parse_index(index.data(), index.size(), entries));
    EXPECT_EQ(entries.size(), 99u);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_FALSE(skin_package_parse_index(index.data(), 7, entries));
}

TEST(SkinPackage, PacksAFolder) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / "skin_folder_tmp";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    Dib tip(dib_create(5, 3, true, rgb(1, 2, 3)));
    std::string bmp = "BM";
    const std::size_t total = dib_total_size(tip.get());
    const std::uint32_t fields[] = {std::uint32_t(total + 14), 0, 54};
    for (std::uint32_t v : fields)
        for (int i = 0; i < 4; ++i) bmp.push_back(char((v >> (8 * i)) & 0xFF));
    bmp.append(reinterpret_cast<const char*>(tip.get()), total);
    std::ofstream(dir / "Pen$Pre.bmp", std::ios::binary) << bmp;
    std::ofstream(dir / "curve.txt", std::ios::binary) << "0 1 2";
    const std::string base = (dir / "out" / "pens").string();
    fs::create_directories(dir / "out");
    std::string error;
    ASSERT_EQ(skin_package_pack_folder(dir.string(), base, &error), 1) << error;
    Dib back(static_cast<packed_dib*>(pack_load_package_image("pen$pre.bmp", base)));
    EXPECT_TRUE(same_dib(back.get(), tip.get()));
    std::size_t size = 0;
    std::unique_ptr<char, DibFree> text(
        static_cast<char*>(pack_load_package_image("CURVE.TXT", base, &size)));
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text.get(), size), "0 1 2");

    std::ofstream(dir / "broken.bmp", std::ios::binary) << "BMnonsense";
    EXPECT_EQ(skin_package_pack_folder(dir.string(), base, &error), 0);
    EXPECT_NE(error.find("broken.bmp"), std::string::npos);
    EXPECT_EQ(skin_package_pack_folder((dir / "missing").string(), base), 0);
}
