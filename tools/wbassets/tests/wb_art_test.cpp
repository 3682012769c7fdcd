#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/artwork/symbols.h"
#include "raster/dib/packed_dib.h"
#include "raster/formats/image_files.h"
#include "tools/wbassets/wb_skins.h"
#include "tools/wbassets/wb_symbols.h"

namespace fs = std::filesystem;

namespace {

TEST(WbArt, EverySymbolOfTheTableDrawsFromTheInstalledTheme) {
    for (const wbassets::SymbolEntry& e : wbassets::SYMBOLS) {
        for (const char* const* list : {e.looks, e.frames}) {
            const int n = list == e.looks ? 2 : 3;
            for (int i = 0; i < n; ++i) {
                if (!list[i]) continue;
                platform::art::rgba_image img;
                std::string error;
                EXPECT_TRUE(platform::art::render_symbol(platform::art::default_theme_root(), list[i], 22,
                                                         0x232629, img, error))
                    << e.picture << ": " << error;
            }
        }
    }
}

TEST(WbArt, EveryButtonPictureHasASymbol) {
    for (const wbassets::SkinEntry& s : wbassets::SKINS) {
        if (s.style != wbassets::SkinStyle::Button || std::string(s.picture) == "Rdlg\\msg\\but.jpg")
            continue;
        EXPECT_NE(wbassets::symbol_of(s.picture), nullptr) << s.picture;
    }
}

// ---- the generated pictures

fs::path stage() {
    const char* dir = std::getenv("QB_STAGE_DIR");
    return dir ? fs::path(dir) : fs::path("stage");
}

fs::path resource(const fs::path& root, const std::string& name) {
    std::string rest = name.substr(1);
    for (char& c : rest) c = c == '\\' ? '/' : c;
    return root / "RES" / rest;
}

const wbassets::SkinEntry* skin(const std::string& picture) {
    for (const wbassets::SkinEntry& s : wbassets::SKINS)
        if (picture == s.picture) return &s;
    return nullptr;
}

// One frame of a strip as 24-bit rows.
std::vector<std::uint8_t> frame_pixels(const fs::path& root, const std::string& picture, int frame) {
    const wbassets::SkinEntry* s = skin(picture);
    if (!s) return {};
    raster::packed_dib* dib = raster::img_load_file(resource(root, picture).c_str());
    if (!dib) return {};
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s->height; ++y)
        for (int x = frame * s->frame_width; x < (frame + 1) * s->frame_width; ++x)
            if (const std::uint8_t* p = raster::dib_pixel_ptr(dib, x, y)) out.insert(out.end(), p, p + 3);
    raster::dib_free(dib);
    return out;
}

// Mean difference per channel.
double difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return a.empty() ? 0 : sum / a.size();
}

// Pixels that plainly differ (beyond the picture files' compression noise): a stroke of a symbol.
int differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
        n += most > 48 ? 1 : 0;
    }
    return n;
}

struct shown_button {
    const char* picture;
    int frame;  // the frame it shows at rest
};

struct button_group {
    const char* name;
    bool older;  // the older program's tree
    std::vector<shown_button> buttons;
};

// Buttons that stand side by side for different commands. The three pen-size buttons share one strip
// by design (their frame is their size) and the curtain's two edge handles do the same thing.
const std::vector<button_group>& groups() {
    static const std::vector<button_group> g = {
        {"simple panel",
         false,
         {{"Rfun0\\but0.jpg", 0},
          {"Rfun0\\but1.jpg", 0},
          {"Rfun0\\but2.jpg", 0},
          {"Rfun0\\but3.jpg", 0},
          {"Rfun0\\but3.jpg", 6},
          {"Rfun0\\bwhite.jpg", 0},
          {"Rfun0\\bclear.jpg", 0},
          {"Rfun0\\bexpert.jpg", 0},
          {"Rfun\\hwnd\\min.jpg", 0},
          {"Rfun\\hwnd\\close.jpg", 0},
          {"Rwin\\fun\\hide.jpg", 0}}},
        {"full panel",
         false,
         {{"Rfun1\\but0.jpg", 0},           {"Rfun1\\but1.jpg", 0},         {"Rfun1\\but2.jpg", 0},
          {"Rfun1\\but3.jpg", 0},           {"Rfun1\\but3.jpg", 6},         {"Rfun1\\but4.jpg", 0},
          {"Rfun1\\but5.jpg", 0},           {"Rfun1\\but6.jpg", 0},         {"Rfun1\\but7.jpg", 0},
          {"Rfun1\\but8.jpg", 0},           {"Rfun1\\but9.jpg", 0},         {"Rfun1\\bwhite.jpg", 0},
          {"Rfun1\\bimport.jpg", 0},        {"Rfun1\\bclear.jpg", 0},       {"Rfun1\\blayer.jpg", 0},
          {"Rfun1\\bsimple.jpg", 0},        {"Rfun\\canvas\\trans.jpg", 0}, {"Rfun\\canvas\\zoomin.jpg", 0},
          {"Rfun\\canvas\\zoomout.jpg", 0}, {"Rfun\\canvas\\reset.jpg", 0}, {"Rfun\\hwnd\\min.jpg", 0},
          {"Rfun\\hwnd\\close.jpg", 0},     {"Rfun\\sys\\sys.jpg", 1},      {"Rfun\\sys\\up.jpg", 0},
          {"Rfun\\sys\\down.jpg", 0},       {"Rfun\\sys\\key.jpg", 0},      {"Rfun\\undo\\undo.jpg", 0},
          {"Rfun\\undo\\redo.jpg", 0},      {"Rwin\\fun\\hide.jpg", 0}}},
        {"mini bar",
         false,
         {{"Rfun\\hwnd\\min.jpg", 0},
          {"Rfun\\hwnd\\close.jpg", 0},
          {"Rfun\\sys\\sys.jpg", 0},
          {"Rfun\\sys\\up.jpg", 0},
          {"Rfun\\sys\\down.jpg", 0},
          {"Rfun\\sys\\key.jpg", 0}}},
        {"page list",
         false,
         {{"Rwin\\layer\\badd.jpg", 0},
          {"Rwin\\layer\\bdel.jpg", 0},
          {"Rwin\\layer\\bclone.jpg", 0},
          {"Rwin\\layer\\bup.jpg", 0},
          {"Rwin\\layer\\bdown.jpg", 0},
          {"Rwin\\layer\\bload.jpg", 0},
          {"Rwin\\layer\\bsave.jpg", 0},
          {"Rwin\\layer\\bnew.jpg", 0},
          {"Rwin\\layer\\hide.jpg", 0}}},
        {"older page list",
         true,
         {{"Rwin\\layer\\bclear.jpg", 0},
          {"Rwin\\layer\\badd.jpg", 0},
          {"Rwin\\layer\\bdel.jpg", 0},
          {"Rwin\\layer\\bclone.jpg", 0}}},
        {"colour dialog", false, {{"Rdlg\\color\\yes.jpg", 0}, {"Rdlg\\color\\no.jpg", 0}}},
        {"older message dialog", true, {{"Rdlg\\msg\\yes.jpg", 0}, {"Rdlg\\msg\\no.jpg", 0}}},
        {"spotlight bar",
         false,
         {{"Rfun\\spot\\but0.jpg", 0},
          {"Rfun\\spot\\but1.jpg", 0},
          {"Rfun\\spot\\but2.jpg", 0},
          {"Rfun\\spot\\but3.jpg", 0}}},
        {"curtain", false, {{"Rfun\\mask\\x.jpg", 0}, {"Rfun\\mask\\close.jpg", 0}}},
        {"older function panel",
         true,
         {{"Rfun\\but0.jpg", 0}, {"Rfun\\but1.jpg", 0}, {"Rwin\\fun\\hide.jpg", 0}}},
    };
    return g;
}

TEST(WbArt, NoTwoButtonsOfOneGroupShareAPicture) {
    for (const button_group& g : groups()) {
        const fs::path root = g.older ? stage() / "Inkmere" : stage();
        std::vector<std::vector<std::uint8_t>> shown;
        for (const shown_button& b : g.buttons) {
            shown.push_back(frame_pixels(root, b.picture, b.frame));
            ASSERT_FALSE(shown.back().empty()) << g.name << ": " << b.picture << " is missing";
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                // Pictures of different sizes differ anyway.
                if (shown[i].size() != shown[j].size()) continue;
                EXPECT_GE(differing_pixels(shown[i], shown[j]), 6)
                    << g.name << ": " << g.buttons[i].picture << " looks like " << g.buttons[j].picture;
            }
        }
    }
}

TEST(WbArt, TheFrameStatesOfAToolButtonLookDifferent) {
    // Rest, fully lit, selected, disabled.
    for (const char* picture : {"Rfun1\\but0.jpg", "Rfun0\\but3.jpg", "Rfun\\but1.jpg"}) {
        const fs::path root = std::string(picture) == "Rfun\\but1.jpg" ? stage() / "Inkmere" : stage();
        const int frames[4] = {0, 3, 4, 5};
        std::vector<std::uint8_t> f[4];
        for (int i = 0; i < 4; ++i) {
            f[i] = frame_pixels(root, picture, frames[i]);
            ASSERT_FALSE(f[i].empty()) << picture << " is missing";
        }
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GT(difference(f[i], f[j]), 8.0)
                    << picture << " frames " << frames[i] << " and " << frames[j];
    }
}

}  // namespace
