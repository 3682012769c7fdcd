#pragma once
// The main window's software cursor: the cursor pair of the board (the current tool's image or a view
// operation's), made with the application objects and fed by the main window's pointer, keys and
// paint. While one is shown over the page the system cursor is hidden.

#include <cstdint>

#include "raster/dib/packed_dib.h"
#include "wbkit/base/app_geometry.h"

// Makes the cursor and hands it to the board's tools and view operations; 1 when made.
int app_cursor_create();
void app_cursor_destroy();

// The current kind's cursor follows the pointer (before the panels and the board see the move).
void app_cursor_move(int x, int y);
// A press or release changes the frame shown.
void app_cursor_button();
// Ctrl switches a four-frame tool cursor to its second pair of frames.
void app_cursor_key(std::uint32_t virtual_key, bool down);
// Into the board's picture: with `over_panels` 0 a shown cursor clear of every panel (before the
// panels), with 1 one that meets a panel (after them, so that it stays on top).
void app_cursor_paint(raster::packed_dib* buffer, const app_rect& update, bool over_panels);
