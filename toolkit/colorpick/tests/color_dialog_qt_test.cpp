// The colour dialog in the whiteboard's real Qt window (offscreen platform): the full panel's colour slot
// opens it over the board, its boxes are Qt edit boxes typed into with Qt key events, the table is
// clicked, and Enter or Escape in a box ends it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"
#include "platform/whiteboard/wb_qt_present.h"
#include "toolkit/colorpick/dlg_color.h"
#include "toolkit/dialogs/app_dlg.h"
#include "toolkit/funpanels/kest_fun_panels.h"
#include "toolkit/panelwidgets/tests/widget_fixture.h"
#include "wbkit/widgets/app_skin.h"

namespace wb = platform::wb;

namespace {

wb::System& qt() {
    static int argc = 1;
    static char name[] = "color_dialog_qt_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the pointing device of the synthetic clicks must not outlive the
    // statics it was registered with.
    static wb::System* system = wb::make_qt_system(argc, argv).release();
    return *system;
}

constexpr int TX = 156, TY = 55;

class ColourDialogQt : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The single-instance lock and channel live in the temporary folder: a whiteboard running on
        // this machine must not answer for this one.
        m_private_tmp =
            std::filesystem::temp_directory_path() / ("colour_dialog_qt_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_private_tmp);
        std::filesystem::permissions(m_private_tmp, std::filesystem::perms::owner_all);
        if (const char* t = std::getenv("TMPDIR")) m_old_tmp = t;
        if (const char* r = std::getenv("XDG_RUNTIME_DIR")) m_old_runtime = r;
        ::setenv("TMPDIR", m_private_tmp.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", m_private_tmp.c_str(), 1);
        qt();
        // The previous test's board quit the main loop when its window went; until the main loop has
        // run again every nested loop, the dialog's too, would end at once.
        QTimer::singleShot(0, [] { qt().quit(0); });
        qt().run();
        m_host = wb::make_qt_dialog_host();
        app_set_dialog_host(m_host.get());
        app_set_board_maker(&kest_make_board);
    }
    void TearDown() override {
        m_inside.reset();
        raster::dib_free(m_table);
        WidgetFixture::TearDown();
        app_set_board_maker(nullptr);
        app_set_dialog_host(nullptr);
        panel_widgets() = panel_widget_services{};
        m_widget = nullptr;
        settle();
        if (m_old_tmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_old_tmp.c_str(), 1);
        if (m_old_runtime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", m_old_runtime.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_private_tmp, ec);
    }
    bool start_board() {
        if (app_start(qt(), "") != 1 || !app_cfg().window) return false;
        m_widget = wb::window_widget(*app_cfg().window);
        if (!m_widget || !QTest::qWaitForWindowExposed(m_widget)) return false;
        m_widget->activateWindow();
        settle();
        return app_ui().ready;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    void click(int x, int y) {
        QTest::mouseClick(m_widget, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        settle();
    }
    raster::COLORREF table_at(int x, int y) {
        if (!m_table) m_table = app_load_image("Rdlg\\color\\tbl.bmp", 0);
        return raster::dib_get_pixel(m_table, x, y);
    }
    // The full panel's colour slot, pressed with `inside` run in the dialog's own loop.
    void open_from_slot(std::function<void()> inside) {
        app_win_body* f = app_glb().panels->find(KEST_PANEL_FUN)->panel->frame();
        click(f->x() + 30, f->y() + 40);
        app_win_node* node = app_glb().panels->find(KEST_PANEL_FUN);
        auto* full = node ? dynamic_cast<kest_fun1*>(node->panel->content()) : nullptr;
        ASSERT_NE(full, nullptr);
        ASSERT_NE(full->colours(), nullptr);
        const app_rect slot = full->colours()->slot_rect(0);
        m_ran_inside = false;
        m_inside.reset(new QTimer);
        m_inside->setSingleShot(true);
        QObject::connect(m_inside.get(), &QTimer::timeout, [this, inside] {
            m_ran_inside = true;
            inside();
            // Whatever the steps did, the dialog must not outlive them.
            if (QWidget* d = dialog()) QTest::keyClick(d, Qt::Key_Escape);
        });
        m_inside->start(50);
        click(slot.left + 5, slot.top + 5);
        EXPECT_TRUE(m_ran_inside);
        m_inside.reset();
    }
    // The running dialog: the main window's child that holds the edit boxes.
    QWidget* dialog() const {
        for (QLineEdit* e : m_widget->findChildren<QLineEdit*>())
            if (e->isVisible()) return e->parentWidget();
        return nullptr;
    }
    std::vector<QLineEdit*> boxes() const {
        std::vector<QLineEdit*> out;
        for (QLineEdit* e : m_widget->findChildren<QLineEdit*>()) out.push_back(e);
        std::sort(out.begin(), out.end(), [](QLineEdit* a, QLineEdit* b) { return a->y() < b->y(); });
        return out;
    }

    std::unique_ptr<wb::DialogHost> m_host;
    QWidget* m_widget = nullptr;
    raster::packed_dib* m_table = nullptr;
    bool m_ran_inside = false;
    std::unique_ptr<QTimer> m_inside;  // the steps inside the dialog's loop
    std::filesystem::path m_private_tmp;
    std::string m_old_tmp, m_old_runtime;
};

}  // namespace

TEST_F(ColourDialogQt, TypingClickingAndEnterPickThePenColour) {
    ASSERT_TRUE(start_board());
    const raster::COLORREF before = app_pen_color();
    const raster::COLORREF picked = table_at(25, 60);
    ASSERT_NE(before, picked);
    open_from_slot([&] {
        QWidget* d = dialog();
        ASSERT_NE(d, nullptr);
        settle();
        // Centred over the main window.
        EXPECT_EQ(d->geometry(),
                  QRect((m_widget->width() - 350) / 2, (m_widget->height() - 290) / 2, 350, 290));
        const std::vector<QLineEdit*> b = boxes();
        ASSERT_EQ(b.size(), 3u);
        // The dialog's first focus goes to the red box with its text selected, so typing replaces it.
        EXPECT_EQ(QApplication::focusWidget(), b[0]);
        EXPECT_EQ(b[0]->selectedText(), b[0]->text());
        QTest::keyClicks(b[0], "300");
        EXPECT_EQ(b[0]->text().toStdString(), "30");
        QTest::keyClick(b[0], Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), b[1]);
        QTest::keyClicks(b[1], "1a2");
        EXPECT_EQ(b[1]->text().toStdString(), "12");
        QTest::keyClick(b[1], Qt::Key_Tab);
        QTest::keyClick(b[2], Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), b[0]);  // round again
        settle();
        if (const char* shots = std::getenv("QB_SHOT_DIR"))
            d->grab().save(QString::fromUtf8(shots) + QStringLiteral("/colour_dialog_typed.png"));
        // A click on the table picks its pixel and refills the boxes.
        QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint(TX + 25, TY + 60));
        settle();
        EXPECT_EQ(b[0]->text().toStdString(), std::to_string(raster::red_of(picked)));
        EXPECT_EQ(b[2]->text().toStdString(), std::to_string(raster::blue_of(picked)));
        if (const char* shots = std::getenv("QB_SHOT_DIR"))
            m_widget->grab().save(QString::fromUtf8(shots) + QStringLiteral("/colour_dialog_picked.png"));
        // Enter in a box confirms.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Return);
        settle();
    });
    EXPECT_EQ(app_pen_color(), picked);
    EXPECT_EQ(app_set().pen_sets[0].words[0], 1);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(app_ui().modal);
}

TEST_F(ColourDialogQt, EscapeInABoxLeavesThePenColour) {
    ASSERT_TRUE(start_board());
    const raster::COLORREF before = app_pen_color();
    open_from_slot([&] {
        const std::vector<QLineEdit*> b = boxes();
        ASSERT_EQ(b.size(), 3u);
        QTest::keyClicks(b[0], "77");
        QTest::keyClick(b[0], Qt::Key_Escape);
        settle();
    });
    EXPECT_EQ(app_pen_color(), before);
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(app_ui().modal);
}
