#pragma once
// The geometry of every skin the whiteboard loads: picture, mask (and drag zone for panels), frame
// size and count. The asset generator draws placeholders from this table and the tests check the
// code's skin names against it.

#include <cstddef>

namespace wbassets {

enum class SkinStyle { Panel, Button, Thumb, ColourTable, Cursor };

struct SkinEntry {
    const char* picture;  // resource name
    const char* mask;     // resource name, or null for bitmap strips without a mask
    const char* zone;     // panels only
    int frame_width;
    int height;
    int frames;
    int looks;  // groups of frames side by side (two-look buttons)
    SkinStyle style;
};

inline constexpr SkinEntry SKINS[] = {
    // Floating panels (the two function-panel skins are the same size: one replaces the other).
    {"Rwin\\fun\\back0.jpg", "Rwin\\fun\\mask0.bmp", "Rwin\\fun\\zone0.bmp", 124, 580, 1, 1,
     SkinStyle::Panel},
    {"Rwin\\fun\\back1.jpg", "Rwin\\fun\\mask1.bmp", "Rwin\\fun\\zone1.bmp", 124, 580, 1, 1,
     SkinStyle::Panel},
    {"Rwin\\fun\\back.jpg", "Rwin\\fun\\mask.bmp", "Rwin\\fun\\zone.bmp", 124, 580, 1, 1, SkinStyle::Panel},
    {"Rwin\\layer\\back.jpg", "Rwin\\layer\\mask.bmp", "Rwin\\layer\\zone.bmp", 194, 532, 1, 1,
     SkinStyle::Panel},
    {"Rwin\\fun\\hide.jpg", nullptr, nullptr, 30, 16, 6, 2, SkinStyle::Button},
    {"Rwin\\layer\\hide.jpg", nullptr, nullptr, 30, 16, 6, 2, SkinStyle::Button},
    {"Rwin\\layer\\roll.jpg", "Rwin\\layer\\rolla.bmp", nullptr, 12, 20, 1, 1, SkinStyle::Thumb},
    {"Rwin\\layer\\eye.jpg", "Rwin\\layer\\eyea.bmp", nullptr, 18, 12, 1, 1, SkinStyle::Thumb},
    {"Rwin\\layer\\badd.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bdel.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bclear.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bclone.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bup.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bdown.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bload.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bsave.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},
    {"Rwin\\layer\\bnew.jpg", nullptr, nullptr, 50, 26, 3, 1, SkinStyle::Button},

    // Drawn dialogs.
    {"Rdlg\\msg\\back.jpg", "Rdlg\\msg\\backa.bmp", nullptr, 410, 200, 1, 1, SkinStyle::Panel},
    {"Rdlg\\msg\\but.jpg", "Rdlg\\msg\\buta.bmp", nullptr, 90, 30, 4, 1, SkinStyle::Button},
    {"Rdlg\\msg\\yes.jpg", "Rdlg\\msg\\yesa.bmp", nullptr, 34, 24, 4, 1, SkinStyle::Button},
    {"Rdlg\\msg\\no.jpg", "Rdlg\\msg\\noa.bmp", nullptr, 34, 24, 4, 1, SkinStyle::Button},
    {"Rdlg\\msg\\ok.jpg", "Rdlg\\msg\\oka.bmp", nullptr, 34, 24, 4, 1, SkinStyle::Button},
    {"Rdlg\\color\\back.jpg", "Rdlg\\color\\backa.bmp", nullptr, 350, 290, 1, 1, SkinStyle::Panel},
    {"Rdlg\\color\\yes.jpg", "Rdlg\\color\\yesa.bmp", nullptr, 26, 24, 4, 1, SkinStyle::Button},
    {"Rdlg\\color\\no.jpg", "Rdlg\\color\\noa.bmp", nullptr, 26, 24, 4, 1, SkinStyle::Button},
    {"Rdlg\\color\\tbl.bmp", nullptr, nullptr, 180, 180, 1, 1, SkinStyle::ColourTable},

    // Function panels: tool buttons of six frames per look, and the panels' own buttons.
    {"Rfun0\\but0.jpg", "Rfun0\\but0a.bmp", nullptr, 40, 36, 6, 1, SkinStyle::Button},
    {"Rfun0\\but1.jpg", "Rfun0\\but1a.bmp", nullptr, 40, 36, 6, 1, SkinStyle::Button},
    {"Rfun0\\but2.jpg", "Rfun0\\but2a.bmp", nullptr, 40, 36, 6, 1, SkinStyle::Button},
    {"Rfun0\\but3.jpg", "Rfun0\\but3a.bmp", nullptr, 40, 36, 12, 2, SkinStyle::Button},
    {"Rfun0\\bwhite.jpg", nullptr, nullptr, 40, 28, 2, 1, SkinStyle::Button},
    {"Rfun0\\bclear.jpg", nullptr, nullptr, 40, 28, 3, 1, SkinStyle::Button},
    // The switch buttons at (14, 33) end before the minimise button at x 62.
    {"Rfun0\\bexpert.jpg", nullptr, nullptr, 40, 28, 3, 1, SkinStyle::Button},
    {"Rfun0\\size\\but.jpg", "Rfun0\\size\\buta.bmp", nullptr, 28, 28, 7, 1, SkinStyle::Button},
    {"Rfun1\\but0.jpg", "Rfun1\\but0a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but1.jpg", "Rfun1\\but1a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but2.jpg", "Rfun1\\but2a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but3.jpg", "Rfun1\\but3a.bmp", nullptr, 40, 32, 12, 2, SkinStyle::Button},
    {"Rfun1\\but4.jpg", "Rfun1\\but4a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but5.jpg", "Rfun1\\but5a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but6.jpg", "Rfun1\\but6a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but7.jpg", "Rfun1\\but7a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but8.jpg", "Rfun1\\but8a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\but9.jpg", "Rfun1\\but9a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun1\\bwhite.jpg", nullptr, nullptr, 40, 28, 2, 1, SkinStyle::Button},
    {"Rfun1\\bimport.jpg", nullptr, nullptr, 40, 28, 3, 1, SkinStyle::Button},
    {"Rfun1\\bclear.jpg", nullptr, nullptr, 40, 28, 3, 1, SkinStyle::Button},
    {"Rfun1\\blayer.jpg", nullptr, nullptr, 40, 28, 2, 1, SkinStyle::Button},
    {"Rfun1\\bsimple.jpg", nullptr, nullptr, 40, 28, 3, 1, SkinStyle::Button},
    {"Rfun1\\size\\roll.jpg", "Rfun1\\size\\rolla.bmp", nullptr, 10, 14, 1, 1, SkinStyle::Thumb},
    {"Rfun\\but0.jpg", "Rfun\\but0a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun\\but1.jpg", "Rfun\\but1a.bmp", nullptr, 40, 32, 6, 1, SkinStyle::Button},
    {"Rfun\\canvas\\trans.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\canvas\\zoomin.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\canvas\\zoomout.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\canvas\\reset.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\hwnd\\min.jpg", nullptr, nullptr, 24, 24, 3, 1, SkinStyle::Button},
    {"Rfun\\hwnd\\close.jpg", nullptr, nullptr, 24, 24, 3, 1, SkinStyle::Button},
    {"Rfun\\sys\\sys.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\sys\\up.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\sys\\down.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\sys\\key.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\undo\\undo.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},
    {"Rfun\\undo\\redo.jpg", nullptr, nullptr, 40, 36, 3, 1, SkinStyle::Button},

    // Screen curtain and spotlight.
    {"Rfun\\mask\\x.jpg", "Rfun\\mask\\xa.bmp", nullptr, 60, 14, 2, 1, SkinStyle::Button},
    {"Rfun\\mask\\y.jpg", "Rfun\\mask\\ya.bmp", nullptr, 14, 60, 2, 1, SkinStyle::Button},
    {"Rfun\\mask\\close.jpg", "Rfun\\mask\\closea.bmp", nullptr, 20, 20, 3, 1, SkinStyle::Button},
    // Wide and tall enough for the four buttons the spotlight lays out at fixed offsets (the last at x +
    // 235).
    {"Rfun\\spot\\back.jpg", "Rfun\\spot\\backa.bmp", nullptr, 270, 48, 1, 1, SkinStyle::Panel},
    {"Rfun\\spot\\but0.jpg", nullptr, nullptr, 24, 24, 3, 1, SkinStyle::Button},
    {"Rfun\\spot\\but1.jpg", nullptr, nullptr, 24, 24, 3, 1, SkinStyle::Button},
    {"Rfun\\spot\\but2.jpg", nullptr, nullptr, 24, 24, 3, 1, SkinStyle::Button},
    {"Rfun\\spot\\but3.jpg", nullptr, nullptr, 24, 24, 3, 1, SkinStyle::Button},
    {"Rfun\\spot\\roll.jpg", "Rfun\\spot\\rolla.bmp", nullptr, 10, 14, 1, 1, SkinStyle::Thumb},

    // Software cursors: two frames, the second while the button is held.
    {"Rcursor\\normal.jpg", "Rcursor\\normala.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
    {"Rcursor\\trans.jpg", "Rcursor\\transa.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
    {"Rcursor\\zoomin.jpg", "Rcursor\\zoomina.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
    {"Rcursor\\zoomout.jpg", "Rcursor\\zoomouta.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
    {"Rcursor\\pen.jpg", "Rcursor\\pena.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
    {"Rcursor\\rub.jpg", "Rcursor\\ruba.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
    {"Rcursor\\empty.jpg", "Rcursor\\emptya.bmp", nullptr, 32, 32, 2, 1, SkinStyle::Cursor},
};

inline constexpr std::size_t SKIN_COUNT = sizeof(SKINS) / sizeof(SKINS[0]);

}  // namespace wbassets
