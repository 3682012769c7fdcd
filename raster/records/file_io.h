#pragma once
// Little-endian fields on C streams, and the byte budget of a stream: sizes read from a file are
// checked against what is left in it before anything is allocated for them.

#include <cstdint>
#include <cstdio>
#include <string>

namespace raster::io {

bool read_u8(std::FILE* f, std::uint8_t& v);
bool read_u16(std::FILE* f, std::uint16_t& v);
bool read_u32(std::FILE* f, std::uint32_t& v);
bool read_bytes(std::FILE* f, void* out, std::size_t n);

// Bytes from the current position to the end, or -1 when the stream cannot tell (not seekable).
std::int64_t remaining(std::FILE* f);
// True when `n` bytes can be left in the stream (unknown counts as yes; the read then tells).
bool fits(std::FILE* f, std::uint64_t n);

void put_u16(std::string& out, std::uint16_t v);
void put_u32(std::string& out, std::uint32_t v);
// True when every byte went to the stream.
bool write_all(std::FILE* f, const void* data, std::size_t n);

}  // namespace raster::io
