// Writes small seed inputs for the raster file fuzz targets into <corpus>/fuzz_<target>/.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "raster/records/dib_record.h"
#include "raster/records/skin_package.h"
#include "raster/tests/lzari_test_encoder.h"

namespace fs = std::filesystem;
using namespace raster;

namespace {

fs::path g_root;

void save(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

std::string from_stream(const std::function<void(std::FILE*)>& write) {
    std::FILE* f = std::tmpfile();
    write(f);
    std::string out;
    std::fseek(f, 0, SEEK_END);
    out.resize(std::size_t(std::ftell(f)));
    std::rewind(f);
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
    return out;
}

packed_dib* sample(int w, int h, bool is24) {
    packed_dib* d = dib_create(w, h, is24, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = dib_pixel_ptr(d, x, y);
            const int v = (x / 3 + y) % 4 * 60;
            if (is24) {
                p[0] = std::uint8_t(v), p[1] = std::uint8_t(x * 20), p[2] = std::uint8_t(y * 30);
            } else {
                p[0] = std::uint8_t(v);
            }
        }
    return d;
}

void record_seeds() {
    packed_dib* runs = sample(12, 4, true);
    packed_dib* grey = sample(8, 3, false);
    packed_dib* busy = dib_create(5, 3, true, 0);
    for (int x = 0; x < 5; ++x) dib_set_pixel(busy, x, 1, rgb(std::uint8_t(x * 50), 9, 200), 1, false);
    dib_set_pixel(busy, 0, 0, rgb(1, 2, 3), 1, false);
    dib_set_pixel(busy, 2, 2, rgb(4, 2, 3), 1, false);
    save("fuzz_dib_record", "runs24.bin", from_stream([&](std::FILE* f) { pack_write_dib_record(f, runs); }));
    save("fuzz_dib_record", "runs8.bin", from_stream([&](std::FILE* f) { pack_write_dib_record(f, grey); }));
    save("fuzz_dib_record", "zlib.bin",
         from_stream([&](std::FILE* f) { pack_write_dib_record_zlib(f, runs); }));
    const std::string raw = from_stream([&](std::FILE* f) { pack_write_dib_record(f, busy); });
    save("fuzz_dib_record", "raw.bin", raw);
    const auto* b = reinterpret_cast<const std::uint8_t*>(grey);
    LzariTestEncoder enc;
    const auto stream = enc.encode(std::vector<std::uint8_t>(b, b + dib_total_size(grey)));
    std::string lz = {char(0xFD), char(0xFF)};
    for (int i = 0; i < 4; ++i) lz.push_back(char((stream.size() >> (8 * i)) & 0xFF));
    lz.append(stream.begin(), stream.end());
    save("fuzz_dib_record", "lzari.bin", lz);

    const fs::path tmp = fs::temp_directory_path() / "raster_seed_pkg";
    std::vector<SkinPackageItem> items(2);
    items[0].name = "a.bmp";
    items[0].dib = grey;
    items[1].name = "b.txt";
    items[1].bytes = "plain";
    if (skin_package_write(tmp.string(), items)) {
        std::ifstream in(tmp.string() + ".zzi", std::ios::binary);
        std::string idx((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        save("fuzz_skin_index", "two.zzi", idx);
        save("fuzz_skin_index", "short.zzi", idx.substr(0, 8 + 76 + 10));
    }
    dib_free(runs);
    dib_free(grey);
    dib_free(busy);
}

// The picture seeds of the other readers are small files that their tests make; the GIF seeds come from
// our writer.
void gif_seeds() {
    packed_dib* page = dib_create(24, 9, true, rgb(255, 255, 255));
    RECT band{3, 2, 20, 6};
    dib_fill(page, rgb(200, 40, 90), &band);
    std::string bytes;
    if (img_encode_gif(page, bytes)) save("fuzz_gif", "page.gif", bytes);
    dib_free(page);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: raster_seed_gen <corpus folder>\n");
        return 2;
    }
    g_root = argv[1];
    record_seeds();
    gif_seeds();
    return 0;
}
