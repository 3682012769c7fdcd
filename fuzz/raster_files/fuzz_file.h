#pragma once
// The picture readers take file names: each input is written to a scratch file of this process first
// (named with a random token, so that parallel fuzzing jobs do not share one), removed when it ends.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

inline std::string fuzz_scratch_file(const std::uint8_t* data, std::size_t size, const char* extension) {
    static const std::string base =
        (std::filesystem::temp_directory_path() / ("fuzz_raster_" + std::to_string(std::random_device{}())))
            .string();
    const std::string path = base + "." + extension;
    struct remover {
        std::string path;
        ~remover() { std::remove(path.c_str()); }
    };
    static const remover scratch{path};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}
