#pragma once
// The error manager shared by the JPEG reader and writer: a library error returns control to the caller
// through a jump instead of ending the process, and messages are not printed.

#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace raster {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool created;
};

inline void jpeg_error_return(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}
inline void jpeg_message_quiet(j_common_ptr) {}

}  // namespace raster
