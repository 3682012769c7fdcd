#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/whiteboard/wb_dialogs.h"
#include "platform/whiteboard/wb_platform.h"

using namespace platform::wb;
namespace fs = std::filesystem;

namespace {

System& qt() {
    static int argc = 1;
    static char name[] = "wb_dialogs_qt_test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the pointing device of the synthetic clicks must not outlive the
    // statics it was registered with.
    static System* system = make_qt_system(argc, argv).release();
    return *system;
}

struct BoardProc : WindowProc {
    std::vector<std::uint32_t> messages;
    std::vector<std::uint8_t> pixels;
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t, std::intptr_t) override {
        messages.push_back(msg);
        return 0;
    }
    void on_paint(const Rect&) override {}
    int count(std::uint32_t msg) const {
        int n = 0;
        for (std::uint32_t m : messages) n += m == msg;
        return n;
    }
};

// A grey dialog that ends with 1 on Enter and 0 on Escape and counts its timer ticks.
struct GreyDialog : DialogProc {
    DialogSurface* surface = nullptr;
    std::vector<std::uint8_t> rows;
    int ticks = 0, presses = 0;
    void attach(DialogSurface* s) override { surface = s; }
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t) override {
        if (msg == WM_CREATE) {
            const Rect c = surface->client_rect();
            rows.assign(std::size_t(c.right * 3 + 3) / 4 * 4 * c.bottom, 0x80);
            surface->set_back_buffer(PixelRows{c.right, c.bottom, int(c.right * 3 + 3) / 4 * 4, rows.data()});
            surface->set_timer(1, 20);
        }
        if (msg == WM_TIMER) ++ticks;
        if (msg == WM_LBUTTONDOWN) ++presses;
        if (msg == WM_KEYDOWN && wparam == vk::RETURN) surface->post(1225, 1, 0);
        if (msg == WM_KEYDOWN && wparam == vk::ESCAPE) surface->end(0);
        if (msg == 1225) surface->end(wparam == 1 ? 1 : 0);
        return 0;
    }
    void on_paint(const Rect&) override {}
};

// A dialog with two edit boxes that notes every change, key and focus that reaches it; Enter ends it.
struct EditDialog : DialogProc {
    DialogSurface* surface = nullptr;
    std::vector<std::uint8_t> rows;
    std::vector<std::pair<int, std::string>> changes;  // box id and its text at the change
    std::vector<std::uint32_t> keys;
    int focus_ins = 0;
    bool made = false;
    void attach(DialogSurface* s) override { surface = s; }
    std::intptr_t on_message(std::uint32_t msg, std::uintptr_t wparam, std::intptr_t) override {
        if (msg == WM_CREATE) {
            const Rect c = surface->client_rect();
            rows.assign(std::size_t(c.right * 3 + 3) / 4 * 4 * c.bottom, 0x80);
            surface->set_back_buffer(PixelRows{c.right, c.bottom, int(c.right * 3 + 3) / 4 * 4, rows.data()});
            EditSpec red;
            red.id = 1;
            red.rect = Rect{10, 10, 60, 26};
            red.max_chars = 3;
            red.text_colour = 0x404040;
            EditSpec green = red;
            green.id = 2;
            green.rect = Rect{10, 30, 60, 46};
            made = surface->create_edit(red) && surface->create_edit(green) && !surface->create_edit(red);
        }
        if (msg == WM_COMMAND && ((wparam >> 16) & 0xFFFF) == EN_UPDATE) {
            const int id = int(wparam & 0xFFFF);
            changes.emplace_back(id, surface->edit_text(id));
        }
        if (msg == WM_SETFOCUS) {
            ++focus_ins;
            surface->focus_edit(1);
        }
        if (msg == WM_KEYDOWN) {
            keys.push_back(std::uint32_t(wparam));
            if (wparam == vk::RETURN) surface->end(1);
        }
        if (msg == WM_DESTROY) {
            surface->destroy_edit(1);
            surface->destroy_edit(2);
        }
        return 0;
    }
    void on_paint(const Rect&) override {}
};

void type_text(QWidget* to, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(to, &press);
    }
}

QWidget* board_widget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QFileDialog*>(w) && !qobject_cast<QMessageBox*>(w)) return w;
    return nullptr;
}

void send_key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
}

void click(QWidget* to, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &release);
}

std::unique_ptr<Window> open_board(BoardProc& proc) {
    WindowOptions o;
    o.window_class = "wb-dialogs-test";
    o.full_screen = false;
    o.geometry = Rect{0, 0, 640, 480};
    auto w = qt().create_window(proc, o);
    w->show(Show::Show);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return w;
}

}  // namespace

TEST(QtDialogHost, RunsOverTheWindowUntilTheDialogEnds) {
    QObject context;  // timers left over die with the test
    BoardProc board;
    auto window = open_board(board);
    auto host = make_qt_dialog_host();
    GreyDialog dialog;
    QWidget* seen = nullptr;
    QTimer::singleShot(200, &context, [&] {
        QWidget* top = board_widget();
        ASSERT_NE(top, nullptr);
        // The dialog is a child of the board window at its rectangle.
        for (QWidget* c : top->findChildren<QWidget*>())
            if (c->geometry() == QRect(100, 80, 200, 120)) seen = c;
        // Input to the board is held back meanwhile; keys sent there reach the dialog.
        click(top, QPoint(10, 10));
        send_key(top, Qt::Key_Return);
    });
    const int result = host->run(*window, Rect{100, 80, 300, 200}, dialog);
    EXPECT_EQ(result, 1);
    EXPECT_NE(seen, nullptr);
    EXPECT_GT(dialog.ticks, 2);
    EXPECT_EQ(board.count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(dialog.surface, nullptr);  // detached at the end
    // The board takes input again.
    click(board_widget(), QPoint(10, 10));
    EXPECT_EQ(board.count(WM_LBUTTONDOWN), 1);

    // A dialog over a hidden window cannot be shown.
    window->show(Show::Hide);
    EXPECT_EQ(host->run(*window, Rect{0, 0, 10, 10}, dialog), DIALOG_NOT_SHOWN);
}

TEST(QtDialogHost, EditBoxesTellEveryChangeAndLeaveEnterAndEscapeToTheDialog) {
    QObject context;  // timers left over die with the test
    BoardProc board;
    auto window = open_board(board);
    auto host = make_qt_dialog_host();
    EditDialog dialog;
    std::vector<QWidget*> focus;
    std::string selected, red_shown, green_shown;
    QTimer::singleShot(200, &context, [&] {
        QWidget* top = board_widget();
        ASSERT_NE(top, nullptr);
        std::vector<QLineEdit*> boxes;
        for (QLineEdit* e : top->findChildren<QLineEdit*>()) boxes.push_back(e);
        ASSERT_EQ(boxes.size(), 2u);
        if (boxes[0]->y() > boxes[1]->y()) std::swap(boxes[0], boxes[1]);
        EXPECT_EQ(boxes[0]->geometry(), QRect(10, 10, 50, 16));
        // The dialog's own focus went to the first box, with its text selected.
        dialog.surface->set_edit_text(1, "77");
        dialog.surface->focus_edit(1);
        focus.push_back(QApplication::focusWidget() == boxes[0] ? boxes[0] : nullptr);
        selected = boxes[0]->selectedText().toStdString();
        type_text(boxes[0], "1234");  // over the selection, and the box takes three
        red_shown = boxes[0]->text().toStdString();
        // The program's own text is cut to the limit too.
        dialog.surface->set_edit_text(2, "12345");
        green_shown = boxes[1]->text().toStdString();
        send_key(boxes[0], Qt::Key_Tab);
        focus.push_back(QApplication::focusWidget());
        send_key(boxes[1], Qt::Key_Tab);
        focus.push_back(QApplication::focusWidget());
        send_key(boxes[0], Qt::Key_Escape);
        send_key(boxes[0], Qt::Key_Return);
    });
    EXPECT_EQ(host->run(*window, Rect{100, 80, 300, 200}, dialog), 1);
    EXPECT_TRUE(dialog.made);
    EXPECT_GE(dialog.focus_ins, 1);
    EXPECT_EQ(selected, "77");
    EXPECT_EQ(red_shown, "123");
    EXPECT_EQ(green_shown, "123");
    const std::vector<std::pair<int, std::string>> changes = {
        {1, "77"}, {1, "1"}, {1, "12"}, {1, "123"}, {2, "123"}};
    EXPECT_EQ(dialog.changes, changes);
    ASSERT_EQ(focus.size(), 3u);
    EXPECT_NE(focus[0], nullptr);
    EXPECT_NE(focus[1], focus[0]);  // Tab to the second box
    EXPECT_EQ(focus[2], focus[0]);  // and round to the first
    EXPECT_EQ(dialog.keys, (std::vector<std::uint32_t>{vk::ESCAPE, vk::RETURN}));
    EXPECT_TRUE(board_widget()->findChildren<QLineEdit*>().isEmpty());
}

TEST(QtFileChooser, GivesBackTheAcceptedNameAndAsksBeforeReplacing) {
    QObject context;  // timers left over die with the test
    BoardProc board;
    auto window = open_board(board);
    const fs::path dir = fs::temp_directory_path() / "wb_dialogs_qt_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "taken.jpg") << "x";
    auto chooser = make_qt_file_chooser();
    FileRequest request;
    request.save = true;
    request.title = "Save picture";
    request.filters = {{"JPG(*.jpg)", "*.jpg"}};
    request.folder = dir.string();
    request.file_name = "proposal.jpg";
    request.accept = [](const std::string& typed, int) {
        return typed.size() > 4 && typed.substr(typed.size() - 4) == ".jpg" ? typed : typed + ".jpg";
    };
    std::string title, first_name;
    bool asked = false;
    QTimer::singleShot(300, &context, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            title = d->windowTitle().toStdString();
            QLineEdit* name = d->findChild<QLineEdit*>();
            if (name) first_name = name->text().toStdString();
            // "taken" becomes "taken.jpg", which exists: the question comes, and is answered yes.
            QTimer::singleShot(300, &context, [&] {
                for (QWidget* m : QApplication::topLevelWidgets()) {
                    auto* box = qobject_cast<QMessageBox*>(m);
                    if (!box || !box->isVisible()) continue;
                    asked = true;
                    box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
                }
            });
            if (name) name->setText("taken");
            static_cast<QDialog*>(d)->accept();
        }
    });
    FileAnswer answer;
    EXPECT_EQ(chooser->choose(window.get(), request, answer), 1);
    EXPECT_EQ(title, "Save picture");
    EXPECT_EQ(first_name, "proposal.jpg");
    EXPECT_TRUE(asked);
    EXPECT_EQ(answer.path, (dir / "taken.jpg").string());
    EXPECT_EQ(answer.filter_index, 1);

    // A refused name keeps the dialog open; cancel then gives 0.
    FileRequest open;
    open.filters = {{"*.*", "*.*"}};
    open.folder = dir.string();
    open.accept = [](const std::string&, int) { return std::string(); };
    bool still_open = false;
    QTimer::singleShot(300, &context, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            d->selectFile((dir / "taken.jpg").string().c_str());
            static_cast<QDialog*>(d)->accept();
            still_open = d->isVisible();
            d->reject();
        }
    });
    EXPECT_EQ(chooser->choose(window.get(), open, answer), 0);
    EXPECT_TRUE(still_open);
    fs::remove_all(dir);
}

TEST(QtFileChooser, ListsTheDescriptionsAsGivenAndFiltersByThePatterns) {
    QObject context;
    BoardProc board;
    auto window = open_board(board);
    const fs::path dir = fs::temp_directory_path() / "wb_dialogs_qt_filters";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "b.bmp") << "x";
    auto chooser = make_qt_file_chooser();
    FileRequest open;
    open.filters = {{"*.*", "*.*"}, {"BMP(*.bmp)", "*.bmp"}, {"Pictures", "*.jpg;*.jpeg"}};
    open.filter_index = 3;
    open.folder = dir.string();
    open.accept = [](const std::string& typed, int) { return typed; };
    QStringList shown, patterns_first, patterns_second;
    int current = -1;
    QTimer::singleShot(300, &context, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QFileDialog*>(w);
            if (!d || !d->isVisible()) continue;
            auto* combo = d->findChild<QComboBox*>("fileTypeCombo");
            auto* model = d->findChild<QFileSystemModel*>();
            if (!combo || !model) {
                d->reject();
                continue;
            }
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            current = combo->currentIndex();
            patterns_first = model->nameFilters();
            d->selectNameFilter(d->nameFilters().at(1));
            patterns_second = model->nameFilters();
            if (QLineEdit* name = d->findChild<QLineEdit*>("fileNameEdit")) name->setText("b.bmp");
            static_cast<QDialog*>(d)->accept();
            if (d->isVisible()) d->reject();
        }
    });
    FileAnswer answer;
    EXPECT_EQ(chooser->choose(window.get(), open, answer), 1);
    EXPECT_EQ(shown, (QStringList{"*.*", "BMP(*.bmp)", "Pictures"}));
    EXPECT_EQ(current, 2);
    EXPECT_EQ(patterns_first, (QStringList{"*.jpg", "*.jpeg"}));
    EXPECT_EQ(patterns_second, (QStringList{"*.bmp"}));
    EXPECT_EQ(answer.path, (dir / "b.bmp").string());
    EXPECT_EQ(answer.filter_index, 2);
    fs::remove_all(dir);
}
