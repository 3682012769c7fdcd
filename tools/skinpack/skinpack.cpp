// Builds a skin package from a folder: BMP files become packed pictures, other files plain items.
#include <cstdio>
#include <string>

#include "raster/records/skin_package.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: skinpack <folder> <base>   (writes <base>.zzi and <base>.zzd)\n");
        return 2;
    }
    std::string error;
    if (!raster::skin_package_pack_folder(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "skinpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
