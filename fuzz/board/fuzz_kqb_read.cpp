// Document files from outside: any bytes must give a clean 0 or a sound document, never a crash.
#include <cstdint>
#include <cstdio>

#include "board/page/kqb_file.h"

namespace {

class NullOwner : public board::page_list_owner {
public:
    bool active() const override { return true; }
    void set_modified(bool) override {}
    void drop_page_history(std::int32_t) override {}
    void view_reset() override {}
    void view_set_page_size(int, int) override {}
    int screen_width() const override { return 64; }
    int screen_height() const override { return 48; }
    board::app_notify* notify() override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::tmpfile();
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::rewind(f);
    NullOwner owner;
    board::kest_file_data list(&owner, 64, 48);
    if (board::kqb_read_stream(f, list)) {
        // A document that reads must also render and refit without trouble.
        list.refit_pages();
        if (raster::packed_dib* page = list.render_current_page()) raster::dib_free(page);
    }
    std::fclose(f);
    return 0;
}
