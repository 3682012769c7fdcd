#pragma once
// What each button picture shows: a symbol per look (two-look strips), or per frame where the frames
// stand for different commands (the mode switch). Names are icon-theme names or "glyph:<name>"
// (platform/artwork/symbols.h). A button picture of the skin table without an entry here is a build error.

#include <cstddef>

namespace wbassets {

struct SymbolEntry {
    const char* picture;    // resource name, as in SKINS
    const char* looks[2];   // look 0, look 1 (null when the strip has one look)
    const char* frames[3];  // per-frame symbols instead of per-look ones, or all null
};

inline constexpr SymbolEntry SYMBOLS[] = {
    // Panel frames: the hide button slides the panel down to the screen's edge, and back up.
    {"Rwin\\fun\\hide.jpg", {"arrow-down-double", "arrow-up-double"}, {}},
    {"Rwin\\layer\\hide.jpg", {"arrow-down-double", "arrow-up-double"}, {}},

    // Page list.
    {"Rwin\\layer\\badd.jpg", {"list-add"}, {}},
    {"Rwin\\layer\\bdel.jpg", {"edit-delete"}, {}},
    {"Rwin\\layer\\bclear.jpg", {"edit-clear-all"}, {}},
    {"Rwin\\layer\\bclone.jpg", {"edit-copy"}, {}},
    {"Rwin\\layer\\bup.jpg", {"go-next"}, {}},
    {"Rwin\\layer\\bdown.jpg", {"go-previous"}, {}},
    {"Rwin\\layer\\bload.jpg", {"document-open"}, {}},
    {"Rwin\\layer\\bsave.jpg", {"document-save"}, {}},
    {"Rwin\\layer\\bnew.jpg", {"document-new"}, {}},

    // Drawn dialogs (the caption strip carries words drawn at run time and no symbol).
    {"Rdlg\\msg\\yes.jpg", {"glyph:tick"}, {}},
    {"Rdlg\\msg\\no.jpg", {"glyph:cross"}, {}},
    {"Rdlg\\msg\\ok.jpg", {"glyph:tick"}, {}},
    {"Rdlg\\color\\yes.jpg", {"glyph:tick"}, {}},
    {"Rdlg\\color\\no.jpg", {"glyph:cross"}, {}},

    // Simple function panel.
    {"Rfun0\\but0.jpg", {"draw-freehand"}, {}},
    {"Rfun0\\but1.jpg", {"draw-highlight"}, {}},
    {"Rfun0\\but2.jpg", {"draw-brush"}, {}},
    {"Rfun0\\but3.jpg", {"draw-eraser", "glyph:area-eraser"}, {}},
    {"Rfun0\\bwhite.jpg", {"glyph:white-sheet"}, {}},
    {"Rfun0\\bclear.jpg", {"edit-clear-all"}, {}},
    {"Rfun0\\bexpert.jpg", {"arrow-right-double"}, {}},
    {"Rfun0\\size\\but.jpg", {"glyph:dot"}, {}},

    // Full function panel.
    {"Rfun1\\but0.jpg", {"draw-freehand"}, {}},
    {"Rfun1\\but1.jpg", {"draw-highlight"}, {}},
    {"Rfun1\\but2.jpg", {"draw-brush"}, {}},
    {"Rfun1\\but3.jpg", {"draw-eraser", "glyph:area-eraser"}, {}},
    {"Rfun1\\but4.jpg", {"shape-choose"}, {}},
    {"Rfun1\\but5.jpg", {"glyph:spotlight"}, {}},
    {"Rfun1\\but6.jpg", {"glyph:curtain"}, {}},
    {"Rfun1\\but7.jpg", {"draw-line"}, {}},
    {"Rfun1\\but8.jpg", {"draw-rectangle"}, {}},
    {"Rfun1\\but9.jpg", {"draw-ellipse"}, {}},
    {"Rfun1\\bwhite.jpg", {"glyph:white-sheet"}, {}},
    {"Rfun1\\bimport.jpg", {"insert-image"}, {}},
    {"Rfun1\\bclear.jpg", {"edit-clear-all"}, {}},
    {"Rfun1\\blayer.jpg", {"view-pages-overview"}, {}},
    {"Rfun1\\bsimple.jpg", {"arrow-left-double"}, {}},

    // The older program's function panel.
    {"Rfun\\but0.jpg", {"glyph:spotlight"}, {}},
    {"Rfun\\but1.jpg", {"glyph:curtain"}, {}},

    // View, window, system and undo buttons (full panel and mini bar).
    {"Rfun\\canvas\\trans.jpg", {"transform-move"}, {}},
    {"Rfun\\canvas\\zoomin.jpg", {"glyph:zoom-in"}, {}},
    {"Rfun\\canvas\\zoomout.jpg", {"glyph:zoom-out"}, {}},
    {"Rfun\\canvas\\reset.jpg", {"glyph:actual-size"}, {}},
    {"Rfun\\hwnd\\min.jpg", {"glyph:minimise"}, {}},
    {"Rfun\\hwnd\\close.jpg", {"window-close"}, {}},
    // Frame 0 while the desktop is shown (back to the board), 1 on the board (to the desktop), 2 while
    // the white board is on.
    {"Rfun\\sys\\sys.jpg", {}, {"glyph:board", "user-desktop", "user-desktop"}},
    {"Rfun\\sys\\up.jpg", {"go-previous"}, {}},
    {"Rfun\\sys\\down.jpg", {"go-next"}, {}},
    {"Rfun\\sys\\key.jpg", {"input-keyboard"}, {}},
    {"Rfun\\undo\\undo.jpg", {"edit-undo"}, {}},
    {"Rfun\\undo\\redo.jpg", {"edit-redo"}, {}},

    // Screen curtain and spotlight.
    {"Rfun\\mask\\x.jpg", {"glyph:grip-across"}, {}},
    {"Rfun\\mask\\y.jpg", {"glyph:grip-along"}, {}},
    {"Rfun\\mask\\close.jpg", {"window-close"}, {}},
    {"Rfun\\spot\\but0.jpg", {"glyph:actual-size"}, {}},
    {"Rfun\\spot\\but1.jpg", {"glyph:zoom-in"}, {}},
    {"Rfun\\spot\\but2.jpg", {"glyph:zoom-out"}, {}},
    {"Rfun\\spot\\but3.jpg", {"window-close"}, {}},
};

inline constexpr std::size_t SYMBOL_COUNT = sizeof(SYMBOLS) / sizeof(SYMBOLS[0]);

// The entry of a picture, or null.
inline const SymbolEntry* symbol_of(const char* picture) {
    for (const SymbolEntry& e : SYMBOLS) {
        const char* a = e.picture;
        const char* b = picture;
        while (*a && *a == *b) ++a, ++b;
        if (*a == *b) return &e;
    }
    return nullptr;
}

}  // namespace wbassets
