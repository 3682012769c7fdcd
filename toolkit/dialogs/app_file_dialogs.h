#pragma once
// The system's file dialogs of the whiteboard: open a picture, save the board as a picture, add a
// background picture. Each keeps its filter, file name and folder from run to run; a chosen path is
// given back only whole (never cut) and only when it fits the caller's buffer.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"

constexpr std::size_t APP_FILE_DIALOG_CHARS = 512;  // 511 characters and the terminator

enum class app_file_dialog_kind { open_image = 0, save = 1, add_image = 2 };

struct app_file_record {
    int filter_index = 0;
    char file[APP_FILE_DIALOG_CHARS] = {};
    char folder[APP_FILE_DIALOG_CHARS] = {};  // the folder of the last chosen file; empty: the first one
};

app_file_record& app_file_dialog_record(app_file_dialog_kind kind);
// The three records cleared (at start-up).
void app_file_dialogs_reset();

// The dialogs' filter lists: the picture types read, and the one the board is saved as.
const std::vector<platform::wb::FileFilter>& app_image_filters();
const std::vector<platform::wb::FileFilter>& app_save_filters();
// The open dialog's list: the picture types, with documents after "*.*" in the older program.
const std::vector<platform::wb::FileFilter>& app_open_filters();

// The extension of a filter description: from its first "." to the ")" (".jpg" of "JPG(*.jpg)"); empty
// when there is none or it is a lone ".".
std::string app_filter_extension(const std::string& description);
// The extension rule: a path that ends with any description's extension stays; otherwise a final "."
// goes and, with an index from 1, that description's extension is added unless already there.
std::string app_append_filter_extension(const std::string& path,
                                        const std::vector<platform::wb::FileFilter>& filters, int index);
// The same on a buffer of `size` bytes: 0 (and the buffer unchanged) when the result does not fit.
int app_append_filter_extension(char* path, std::size_t size,
                                const std::vector<platform::wb::FileFilter>& filters, int index);

// Each: 1 when the user chose a file (its path copied to the buffer), 0 when cancelled, and
// platform::wb::DIALOG_NOT_SHOWN when no dialog could be shown; the buffer is unchanged unless 1.
// Only regular files are offered by the open dialogs. The older program has only the open dialog,
// which starts in the program folder; the other two are not shown there.
int app_open_image_dialog(platform::wb::Window* parent, char* path, std::size_t size);
// `path` holds the proposal on entry (its file-name part is offered); the extension rule is applied to
// the chosen name before the dialog asks about replacing an existing file.
int app_save_dialog(char* path, std::size_t size, platform::wb::Window* parent);
int app_add_image_dialog(platform::wb::Window* parent, char* path, std::size_t size);
