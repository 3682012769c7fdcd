#pragma once
// The error manager shared by the JPEG reader and writer: a library error returns control to the caller
// through a jump instead of ending the process, and messages are not printed.

#include <csetjmp>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace raster {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool created;
    bool data_ended;  // the file ended before the picture did (the library pads it with grey)
};

inline void jpeg_error_return(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}
inline void jpeg_message_quiet(j_common_ptr) {}
// Warnings are not printed; the one for a file cut short is noted, so the reader can refuse the picture.
inline void jpeg_note_warning(j_common_ptr cinfo, int msg_level) {
    if (msg_level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrorManager*>(cinfo->err)->data_ended = true;
}

}  // namespace raster
