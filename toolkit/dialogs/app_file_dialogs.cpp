#include "toolkit/dialogs/app_file_dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/debug_log.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/shell/app_services.h"
#include "toolkit/shell/app_variant.h"
#include "wbkit/base/app_config.h"
#include "wbkit/base/app_system.h"
#include "wbkit/base/app_text.h"

namespace wb = platform::wb;
namespace fs = std::filesystem;

namespace {

app_file_record g_records[3];

bool ends_with_nocase(const std::string& s, const std::string& tail) {
    if (tail.size() > s.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(s[s.size() - tail.size() + i]);
        const unsigned char b = static_cast<unsigned char>(tail[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// The part after the last '/' or '\'.
std::string name_part(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string folder_part(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

bool is_regular(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);  // follows links
}

bool fits(const std::string& path, std::size_t size) {
    return !path.empty() && path.size() + 1 <= std::min(size, APP_FILE_DIALOG_CHARS);
}

struct dialog_kind_info {
    const char* title_key;
    bool save;
};
constexpr dialog_kind_info KINDS[3] = {{"open", false}, {"save", true}, {"add", false}};

const char* first_folder(app_file_dialog_kind kind) {
    switch (kind) {
        case app_file_dialog_kind::save:
            return app_cfg().save_folder;
        case app_file_dialog_kind::add_image:
            return app_cfg().background_folder;
        default:
            return app_var().open_dialog_only ? app_paths().program_folder : app_cfg().work_folder;
    }
}

// The run common to the three: the modal state around the system dialog, the record kept.
int run_file_dialog(app_file_dialog_kind kind, wb::Window* parent, char* path, std::size_t size,
                    const std::vector<wb::FileFilter>& filters, const std::string& proposal) {
    if (!path || size == 0) return 0;
    wb::FileChooser* chooser = app_file_chooser();
    if (!chooser) {
        platform::debug_output("quillbox: no file dialog can be shown");
        return wb::DIALOG_NOT_SHOWN;
    }
    app_file_record& record = app_file_dialog_record(kind);
    const dialog_kind_info& info = KINDS[static_cast<int>(kind)];
    if (record.filter_index < 2) record.filter_index = 1;

    wb::FileRequest request;
    request.save = info.save;
    char title[APP_DLG_TITLE_CHARS];
    app_text(title, sizeof title, "dlg", info.title_key);
    request.title = title;
    request.filters = filters;
    request.filter_index = record.filter_index;
    request.folder = record.folder[0] ? record.folder : first_folder(kind);
    request.file_name = info.save ? proposal : record.file;
    if (info.save) {
        request.accept = [&filters, size](const std::string& typed, int index) -> std::string {
            const std::string final_path = app_append_filter_extension(typed, filters, index);
            if (!fits(final_path, size)) return {};
            std::error_code ec;
            // Only a regular file may be replaced, and only in a folder that exists.
            if (fs::exists(final_path, ec) && !is_regular(final_path)) return {};
            const std::string folder = folder_part(final_path);
            if (!folder.empty() && !fs::is_directory(folder, ec)) return {};
            return final_path;
        };
    } else {
        request.accept = [size](const std::string& typed, int) -> std::string {
            return fits(typed, size) && is_regular(typed) ? typed : std::string();
        };
    }

    app_enter_modal();
    wb::FileAnswer answer;
    int result = chooser->choose(parent, request, answer);
    // The answer is checked again here: the chooser's own check may have been passed by.
    if (result == 1) {
        const std::string checked = request.accept(answer.path, answer.filter_index);
        if (checked.empty() || checked != answer.path) result = 0;
    }
    if (result == 1) {
        std::memcpy(path, answer.path.c_str(), answer.path.size() + 1);
        record.filter_index = answer.filter_index < 1 ? 1 : answer.filter_index;
        app_copy_bounded(record.folder, sizeof record.folder, folder_part(answer.path).c_str());
        app_copy_bounded(record.file, sizeof record.file, name_part(answer.path).c_str());
    }
    app_leave_modal();
    return result;
}

}  // namespace

app_file_record& app_file_dialog_record(app_file_dialog_kind kind) {
    return g_records[static_cast<int>(kind)];
}

void app_file_dialogs_reset() {
    for (auto& r : g_records) r = app_file_record{};
}

const std::vector<wb::FileFilter>& app_image_filters() {
    static const std::vector<wb::FileFilter> filters = {
        {"*.*", "*.*"},          {"BMP(*.bmp)", "*.bmp"},    {"GIF(*.gif)", "*.gif"},
        {"JPG(*.jpg)", "*.jpg"}, {"JPEG(*.jpeg)", "*.jpeg"}, {"PCX(*.pcx)", "*.pcx"},
        {"PNG(*.png)", "*.png"}, {"PSD(*.psd)", "*.psd"},    {"RLE(*.rle)", "*.rle"},
        {"TGA(*.tga)", "*.tga"}, {"TIF(*.tif)", "*.tif"}};
    return filters;
}

const std::vector<wb::FileFilter>& app_save_filters() {
    static const std::vector<wb::FileFilter> filters = {{"JPG(*.jpg)", "*.jpg"}};
    return filters;
}

std::string app_filter_extension(const std::string& description) {
    const std::size_t dot = description.find('.');
    if (dot == std::string::npos) return {};
    const std::size_t close = description.find(')', dot);
    if (close == std::string::npos || close - dot < 2) return {};
    return description.substr(dot, close - dot);
}

std::string app_append_filter_extension(const std::string& path, const std::vector<wb::FileFilter>& filters,
                                        int index) {
    for (const wb::FileFilter& f : filters) {
        const std::string ext = app_filter_extension(f.description);
        if (!ext.empty() && ends_with_nocase(path, ext)) return path;
    }
    std::string out = path;
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (index < 1 || index > static_cast<int>(filters.size())) return out;
    const std::string ext = app_filter_extension(filters[static_cast<std::size_t>(index - 1)].description);
    if (ext.empty() || ends_with_nocase(out, ext)) return out;
    return out + ext;
}

int app_append_filter_extension(char* path, std::size_t size, const std::vector<wb::FileFilter>& filters,
                                int index) {
    if (!path || size == 0) return 0;
    const std::string out = app_append_filter_extension(std::string(path), filters, index);
    if (out.size() + 1 > size) return 0;
    std::memcpy(path, out.c_str(), out.size() + 1);
    return 1;
}

const std::vector<wb::FileFilter>& app_open_filters() {
    static const std::vector<wb::FileFilter> with_documents = [] {
        std::vector<wb::FileFilter> filters = app_image_filters();
        filters.insert(filters.begin() + 1, wb::FileFilter{"KQB(*.kqb)", "*.kqb"});
        return filters;
    }();
    return app_var().open_dialog_only ? with_documents : app_image_filters();
}

int app_open_image_dialog(wb::Window* parent, char* path, std::size_t size) {
    return run_file_dialog(app_file_dialog_kind::open_image, parent, path, size, app_open_filters(), {});
}

namespace {
// The older program has the open dialog alone.
bool no_such_dialog(const char* which) {
    if (!app_var().open_dialog_only) return false;
    platform::debug_output(std::string("quillbox: this program has no ") + which + " dialog");
    return true;
}
}  // namespace

int app_add_image_dialog(wb::Window* parent, char* path, std::size_t size) {
    if (no_such_dialog("add-picture")) return wb::DIALOG_NOT_SHOWN;
    return run_file_dialog(app_file_dialog_kind::add_image, parent, path, size, app_image_filters(), {});
}

int app_save_dialog(char* path, std::size_t size, wb::Window* parent) {
    if (no_such_dialog("save")) return wb::DIALOG_NOT_SHOWN;
    if (!path || size == 0) return 0;
    std::string proposal = name_part(path);
    if (proposal.size() > APP_FILE_DIALOG_CHARS - 1) proposal.clear();
    // The keyboard helps to type the name; it goes again with the dialog.
    if (!app_osk_window_open()) {
        char osk[APP_PATH_CHARS];
        if (app_osk_path(osk, sizeof osk)) app_start_program(osk);
    }
    const int result =
        run_file_dialog(app_file_dialog_kind::save, parent, path, size, app_save_filters(), proposal);
    if (app_osk_window_open()) app_close_osk();
    return result;
}
