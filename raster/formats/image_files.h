#pragma once
// Picture files: readers that turn a file into a packed DIB, the loader that picks a reader by the file
// name's extension, and the writers of the page export. Readers take all sizes from the file and check
// them before use; every failure is a null result (readers) or 0 (writers), never a message.

#include <cstddef>
#include <cstdio>
#include <string>

#include "raster/dib/packed_dib.h"

namespace raster {

// ---- Loading by extension ---------------------------------------------------------------------
// "BMP" and "RLE", "PCX", "JPG" and "JPEG", "TIF", "TGA", "GIF", "PSD", "PNG" (case ignored); a 24-bit DIB
// or null.
[[nodiscard]] packed_dib* img_load_file(const char* path);
// The same, but GIF and PNG may also give an 8-bit alpha DIB (255 opaque) through `alpha`; a picture that
// comes with alpha is returned as its reader made it.
[[nodiscard]] packed_dib* img_load_file_alpha(const char* path, packed_dib** alpha);

// A 24-bit copy of a DIB of any depth this library reads (1, 4, 8 with palette; 16 as 5-5-5; 24; 32 as
// B,G,R,x), as a true-colour display shows it; null for anything else.
[[nodiscard]] packed_dib* dib_to_24bit(const packed_dib* dib);

// ---- Readers ------------------------------------------------------------------------------------
// BMP from an open stream: 1, 4, 8, 16, 24 or 32-bit as stored, RLE forms expanded to 8-bit, rows
// bottom-up.
[[nodiscard]] packed_dib* img_read_bmp(std::FILE* f);
[[nodiscard]] packed_dib* img_read_pcx(const char* path);
[[nodiscard]] packed_dib* img_read_tga(const char* path);
[[nodiscard]] packed_dib* img_read_psd(const char* path);
[[nodiscard]] packed_dib* img_read_tiff(const char* path);
// A block of a 40-byte header area (left for the caller to fill) and the 24-bit rows.
[[nodiscard]] void* img_read_jpeg(const char* path, int* width, int* height, int* components);
[[nodiscard]] packed_dib* img_read_gif(const char* path, packed_dib** alpha);
[[nodiscard]] packed_dib* img_read_png(const char* path, packed_dib** alpha);

// ---- Writers --------------------------------------------------------------------------------------
// Each writes a new file beside the target and renames it into place only when it is complete, so a
// failed write leaves any old file whole. 1 on success, 0 on failure.
int img_write_bmp(const char* path, const packed_dib* dib);
int img_write_jpeg(const char* path, const packed_dib* dib);
int img_write_gif(const packed_dib* dib, const char* path);

// The bytes each writer puts in its file; false for a DIB the writer refuses. Writers are these plus the
// file replacement, so the encoders can be tested on any stream.
bool img_encode_bmp(const packed_dib* dib, std::string& out);
bool img_encode_jpeg(const packed_dib* dib, std::string& out);
bool img_encode_gif(const packed_dib* dib, std::string& out);
// Writes bytes to a stream and flushes it; false on a short write.
bool img_write_stream(std::FILE* f, const std::string& bytes);

}  // namespace raster
