#include "toolkit/dialogs/app_save_flow.h"

#include "board/document/kest_file.h"
#include "platform/debug_log.h"
#include "raster/formats/image_files.h"
#include "toolkit/dialogs/app_file_dialogs.h"
#include "toolkit/dialogs/dlg_msg.h"
#include "toolkit/shell/app_services.h"
#include "toolkit/shell/app_variant.h"

namespace wb = platform::wb;

int app_save_as(wb::Window* parent) {
    board::kest_file* doc = app_glb().document;
    if (!doc) return -1;
    char path[APP_PATH_CHARS];
    if (!app_autosave_name(path, sizeof path, 0)) path[0] = '\0';
    const int chosen = app_save_dialog(path, sizeof path, parent);
    if (chosen == 0) return 0;
    if (chosen != 1) return -1;
    if (!doc->save(path)) {
        platform::debug_output(std::string("quillbox: !!! the board could not be saved as ") + path);
        return -1;
    }
    return 1;
}

int app_ask_and_save(wb::Window* parent) {
    board::kest_file* doc = app_glb().document;
    if (!doc || !doc->dirty() || !app_var().document_writer) return 1;
    // A question that could not be shown is no leave to discard: the save is offered.
    if (dlg_msg_run(parent, DLG_MSG_SAVE) == 0) return 1;
    return app_save_as(parent) == 1 ? 1 : 0;
}

int app_import_background(wb::Window* parent) {
    board::kest_file* doc = app_glb().document;
    if (!doc || !doc->pages()) return 0;
    char path[APP_PATH_CHARS];
    if (app_add_image_dialog(parent, path, sizeof path) != 1) return 0;
    raster::packed_dib* picture = raster::img_load_file(path);
    if (!picture) {
        platform::debug_output(std::string("quillbox: the picture cannot be read: ") + path);
        return 0;
    }
    doc->pages()->set_page_background(picture);
    raster::dib_free(picture);
    app_invalidate_view_rect(nullptr);
    return 1;
}

int app_close_question(wb::Window* parent, bool ask) {
    if (ask && parent) {
        // A request from outside may find the board minimised or covered; the question must be seen,
        // as its asker waits for the answer.
        if (parent->show_state() == wb::SHOW_STATE_MINIMIZED) parent->show(wb::Show::Restore);
        parent->bring_to_top();
    }
    // Not shown counts as "close": the close button must work without the skin, and the save is
    // still offered below.
    if (ask && dlg_msg_run(parent, DLG_MSG_EXIT) == 0) return 0;
    // A program without a document writer has nothing to offer.
    board::kest_file* doc = app_glb().document;
    if (doc && doc->dirty() && app_var().document_writer && app_save_as(parent) < 0) return 0;
    return 1;
}
