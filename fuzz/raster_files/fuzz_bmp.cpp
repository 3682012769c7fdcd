// A picture file as the loader meets it (the reader chosen by the ".bmp" extension, then the 24-bit
// conversion).
#include "fuzz/raster_files/fuzz_file.h"
#include "raster/formats/image_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz_scratch_file(data, size, "bmp");
    if (path.empty()) return 0;
    raster::packed_dib* alpha = nullptr;
    raster::dib_free(raster::img_load_file_alpha(path.c_str(), &alpha));
    raster::dib_free(alpha);
    return 0;
}
