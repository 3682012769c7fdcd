#pragma once
// The tools' cursor pictures and their hot spots. Header-only, so that the install-tree generator
// draws its placeholder cursors around the same hot spots the program uses.

#include <array>

namespace board {

struct tool_cursor_entry {
    char name[64];
    int hot_x;
    int hot_y;
    int kind;  // 0: two frames
};

constexpr int TOOL_CURSOR_COUNT = 7;

inline constexpr std::array<tool_cursor_entry, TOOL_CURSOR_COUNT> TOOL_CURSORS{{
    {"normal", 1, 2, 0},
    {"trans", 15, 20, 0},
    {"zoomin", 12, 12, 0},
    {"zoomout", 12, 12, 0},
    {"pen", 1, 28, 0},
    {"rub", 8, 29, 0},
    {"empty", 15, 15, 0},
}};

}  // namespace board
