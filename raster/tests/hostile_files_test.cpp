// Small crafted files that state huge pictures, records and items: every reader must give null without
// taking more than the read budget. Each file is read in a child process, whose peak memory the test
// measures.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/tests/hostile_fs.h"
#include "raster/formats/image_files.h"
#include "raster/records/dib_record.h"
#include "raster/records/skin_package.h"
#include "raster/sprite/qa_sprite.h"

namespace raster {
namespace {

namespace fs = std::filesystem;

std::string le16(unsigned v) {
    return {char(v & 0xFF), char((v >> 8) & 0xFF)};
}
std::string le32(std::uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
std::string be16(unsigned v) {
    return {char((v >> 8) & 0xFF), char(v & 0xFF)};
}
std::string be32(std::uint32_t v) {
    return be16(v >> 16) + be16(v & 0xFFFF);
}

std::string png_chunk(const std::string& type, const std::string& body) {
    const std::string typed = type + body;
    const auto crc =
        std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size())));
    return be32(std::uint32_t(body.size())) + typed + be32(crc);
}

std::string png_head(std::uint32_t w, std::uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           png_chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5));
}

// A chunk whose stated length is 2 GB, with nothing after it.
std::string png_huge_chunk(const char* type) {
    return png_head(16, 16) + be32(0x7FFFFFFF) + type;
}

std::string png_huge_picture() {
    const std::string row(1 + 13000 * 3, '\0');
    uLongf packed = compressBound(uLong(row.size()));
    std::string z(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &packed, reinterpret_cast<const Bytef*>(row.data()),
              uLong(row.size()), 9);
    z.resize(packed);
    return png_head(13000, 13000) + png_chunk("IDAT", z) + png_chunk("IEND", "");
}

std::string gif_huge() {
    return std::string("GIF89a") + le16(13000) + le16(13000) + std::string("\x00\x00\x00", 3) + "," +
           le16(0) + le16(0) + le16(13000) + le16(13000) + std::string("\x00\x02\x02\x4c\x01\x00\x3b", 7);
}

std::string bmp_huge(unsigned bits, unsigned compression) {
    return "BM" + le32(54 + 16) + le32(0) + le32(54) + le32(40) + le32(13000) + le32(13000) + le16(1) +
           le16(bits) + le32(compression) + le32(0) + le32(0) + le32(0) + le32(0) + le32(0) +
           std::string("\x00\x01", 2) + std::string(14, '\0');
}

std::string pcx_huge() {
    std::string h(128, '\0');
    h[0] = 10, h[1] = 5, h[2] = 1, h[3] = 8;
    const std::string xmax = le16(12999);
    h.replace(8, 2, xmax), h.replace(10, 2, xmax);
    h[65] = 3;
    h.replace(66, 2, le16(13000));
    return h + std::string("\xFF\x00", 2);
}

std::string tga_huge() {
    return std::string("\x00\x00\x0a", 3) + std::string(9, '\0') + le16(13000) + le16(13000) +
           std::string("\x18\x00", 2) + std::string("\xFF\x10\x20\x30", 4);
}

std::string psd_huge() {
    return std::string("8BPS") + be16(1) + std::string(6, '\0') + be16(3) + be32(13000) + be32(13000) +
           be16(8) + be16(3) + be32(0) + be32(0) + be32(0) + be16(0);
}

std::string tiff_huge() {
    const struct {
        unsigned tag, type;
        std::uint32_t value;
    } entries[] = {{256, 4, 13000}, {257, 4, 13000}, {258, 3, 8},     {259, 3, 32773}, {262, 3, 2},
                   {273, 4, 200},   {277, 3, 3},     {278, 4, 13000}, {279, 4, 4}};
    std::string t = "II" + le16(42) + le32(8) + le16(9);
    for (const auto& e : entries)
        t += le16(e.tag) + le16(e.type) + le32(1) + (e.type == 3 ? le16(e.value) + le16(0) : le32(e.value));
    t += le32(0);
    t.resize(200, '\0');
    return t + std::string("\x81\x00\x81\x00", 4);
}

std::string jpeg_huge() {
    const std::string sof = std::string("\xFF\xC0", 2) + be16(17) + "\x08" + be16(13000) + be16(13000) +
                            "\x03" + std::string("\x01\x11\x00\x02\x11\x00\x03\x11\x00", 9);
    const std::string sos = std::string("\xFF\xDA", 2) + be16(12) + "\x03" +
                            std::string("\x01\x00\x02\x00\x03\x00\x00\x3F\x00", 9);
    return std::string("\xFF\xD8", 2) + sof + sos + std::string(32, '\0') + std::string("\xFF\xD9", 2);
}

// A progressive picture within the side limits whose coefficients alone would take the budget twice.
std::string jpeg_progressive_huge() {
    const std::string dqt =
        std::string("\xFF\xDB", 2) + be16(67) + std::string(1, '\0') + std::string(64, '\x01');
    // One DC code, for the first scan.
    const std::string dht =
        std::string("\xFF\xC4", 2) + be16(20) + std::string("\x00\x01", 2) + std::string(16, '\0');
    const std::string sof = std::string("\xFF\xC2", 2) + be16(17) + "\x08" + be16(8000) + be16(10000) +
                            "\x03" + std::string("\x01\x11\x00\x02\x11\x00\x03\x11\x00", 9);
    const std::string sos = std::string("\xFF\xDA", 2) + be16(12) + "\x03" +
                            std::string("\x01\x00\x02\x00\x03\x00\x00\x00\x00", 9);
    return std::string("\xFF\xD8", 2) + dqt + dht + sof + sos + std::string(32, '\0') +
           std::string("\xFF\xD9", 2);
}

struct HostileFile {
    const char* why;
    const char* name;
    std::string bytes;
};

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qb-hostile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string put(const char* name, const std::string& bytes) const {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // The read gives null (exit 0) and its peak stays under the budget.
    static void expect_refused_within_budget(const std::function<bool()>& read_gives_null) {
        const test_support::ChildRun run =
            test_support::run_in_child([&] { return read_gives_null() ? 0 : 1; });
        ASSERT_TRUE(run.exited) << "the reader crashed";
        EXPECT_EQ(run.code, 0) << "the reader gave a picture";
        EXPECT_LT(run.peak_growth_kib * 1024, READ_BUDGET_BYTES) << run.peak_growth_kib << " KiB";
    }

    fs::path m_dir;
};

TEST_F(HostileFiles, PicturesThatStateTooMuchGiveNullWithinTheBudget) {
    const HostileFile cases[] = {
        {"png text chunk of 2 GB", "text.png", png_huge_chunk("tEXt")},
        {"png compressed text of 2 GB", "ztext.png", png_huge_chunk("zTXt")},
        {"png palette suggestion of 2 GB", "splt.png", png_huge_chunk("sPLT")},
        {"png colour profile of 2 GB", "iccp.png", png_huge_chunk("iCCP")},
        {"png exif of 2 GB", "exif.png", png_huge_chunk("eXIf")},
        {"png of 13000 x 13000", "huge.png", png_huge_picture()},
        {"gif of 13000 x 13000", "huge.gif", gif_huge()},
        {"bmp of 13000 x 13000", "huge.bmp", bmp_huge(24, 0)},
        {"rle8 of 13000 x 13000", "huge.rle", bmp_huge(8, 1)},
        {"pcx of 13000 x 13000", "huge.pcx", pcx_huge()},
        {"tga of 13000 x 13000, run-length", "huge.tga", tga_huge()},
        {"psd of 13000 x 13000", "huge.psd", psd_huge()},
        {"tiff of 13000 x 13000, packbits", "huge.tif", tiff_huge()},
        {"jpeg of 13000 x 13000", "huge.jpg", jpeg_huge()},
        {"progressive jpeg of 10000 x 8000", "progressive.jpg", jpeg_progressive_huge()},
    };
    for (const HostileFile& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_LT(c.bytes.size(), 1024u);
        const std::string path = put(c.name, c.bytes);
        expect_refused_within_budget([&] {
            packed_dib* alpha = nullptr;
            packed_dib* picture = img_load_file_alpha(path.c_str(), &alpha);
            return picture == nullptr && alpha == nullptr;
        });
    }
}

TEST_F(HostileFiles, RecordsItemsAndCachesThatStateTooMuchGiveNullWithinTheBudget) {
    const std::uint32_t huge = 400u << 20;  // past the budget
    const HostileFile records[] = {
        {"run record of 13000 x 13000 with one run", "runs.rec",
         le16(RECORD_RUNS) + le32(1) + le32(13000) + le32(13000) + le16(0) + le16(0) + le16(13000) + "abc" +
             le16(0xFFFF) + le32(1)},
        {"run record past the budget", "runs_big.rec",
         le16(RECORD_RUNS) + le32(1) + le32(32767) + le32(32767) + std::string(600, '\0')},
        {"raw record of 400 MB", "raw.rec", le16(RECORD_RAW) + le32(huge) + std::string(64, '\0')},
        {"zlib record unpacking to 400 MB", "zlib.rec",
         le16(RECORD_ZLIB) + le32(huge) + le32(500) + std::string(500, '\x78')},
        {"lzari record decoding to 4 GB", "lzari.rec",
         le16(RECORD_LZARI) + le32(12) + le32(0xFFFFFFF0u) + std::string(8, '\0')},
    };
    for (const HostileFile& c : records) {
        SCOPED_TRACE(c.why);
        ASSERT_LT(c.bytes.size(), 1024u);
        const std::string path = put(c.name, c.bytes);
        expect_refused_within_budget([&] {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            packed_dib* dib = f ? pack_read_dib_record(f) : nullptr;
            if (f) std::fclose(f);
            return dib == nullptr;
        });
    }

    // A skin package whose index states a plain item of 2 GB, and one whose packed item is a huge record.
    const auto index = [](std::uint32_t packed, std::uint32_t size) {
        std::string name = "big";
        name.resize(SKIN_PACKAGE_NAME_BYTES, '\0');
        return le16(SKIN_PACKAGE_MAGIC) + le16(0) + le32(1) + name + le32(packed) + le32(size) + le32(0);
    };
    put("plain.zzi", index(0, 0x7FFFFFFF));
    put("plain.zzd", std::string(64, '\0'));
    put("packed.zzi", index(1, 600));
    put("packed.zzd", records[1].bytes);
    for (const char* base : {"plain", "packed"}) {
        SCOPED_TRACE(base);
        const std::string b = (m_dir / base).string();
        expect_refused_within_budget([&] { return pack_load_package_image("big", b, nullptr) == nullptr; });
    }

    // A sprite cache whose one frame states four billion runs.
    std::string qa = le16(QA_MAGIC) + le16(0) + le32(0) + le32(0) + le32(65535) + le32(65535) +
                     std::string(16, '\0') + le32(1) + le32(0) + le32(0xFFFFFFFFu);
    qa.resize(QA_HEADER_BYTES, '\0');
    put("sprite.qa", qa);
    const std::string picture = (m_dir / "sprite.jpg").string();
    expect_refused_within_budget([&] { return sprite_load_cache(picture) == nullptr; });
}

}  // namespace
}  // namespace raster
