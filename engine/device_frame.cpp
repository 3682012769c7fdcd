#include "engine/device_frame.h"

std::uint8_t frame_checksum(const std::uint8_t* frame) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < FRAME_CHECKSUM; ++i) sum += frame[i];
    return static_cast<std::uint8_t>(sum & 0xFF);
}

bool IsPointFrame(const std::uint8_t* frame) {
    return frame[FRAME_HEAD] == DEVICE_FRAME_HEAD &&
           (frame[FRAME_COMMAND] == CMD_REPORT || frame[FRAME_COMMAND] == CMD_POINT_REPORT_ALT) &&
           frame[FRAME_CHECKSUM] == frame_checksum(frame);
}

ReplyFault check_reply(const std::uint8_t* reply, int count, std::uint8_t command) {
    if (count <= 0) return ReplyFault::NothingRead;
    if (count <= static_cast<int>(FRAMELENGTH) - 1) return ReplyFault::Length;
    if (reply[FRAME_HEAD] != DEVICE_FRAME_HEAD) return ReplyFault::FrameHead;
    if (reply[FRAME_COMMAND] != command && reply[FRAME_COMMAND] != ECHO_ANY) return ReplyFault::Command;
    if (reply[FRAME_CHECKSUM] != frame_checksum(reply)) return ReplyFault::Checksum;
    return ReplyFault::None;
}
