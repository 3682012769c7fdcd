#pragma once
// What the whiteboard asks before its board is saved, replaced or closed. None of them lets ink go
// without the user's word: a question that cannot be shown offers the save, and a save that fails
// stops what was to follow.

#include "platform/whiteboard/wb_platform.h"

// Offers the save name in the save dialog and saves the board there: 1 saved, 0 the user cancelled,
// -1 the dialog could not be shown or the file could not be written (the board keeps its changes).
int app_save_as(platform::wb::Window* parent);
// Before the board is replaced: 1 when the caller may go on (no changes, saving declined, or saved),
// 0 when it must stop (the save failed, could not be offered, or was cancelled after "yes").
int app_ask_and_save(platform::wb::Window* parent);
// The add-picture dialog; the chosen picture becomes the current page's background. 1 when it did.
int app_import_background(platform::wb::Window* parent);
// The close of the whiteboard: with `ask` the exit question first; then a board with changes is
// offered for saving. 1 when the window may close; a failed save keeps it open.
int app_close_question(platform::wb::Window* parent, bool ask);
