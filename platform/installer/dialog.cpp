#include "platform/installer/dialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>
#include <memory>
#include <optional>

namespace platform::installer {
namespace {

QIcon program_icon() {
    // Drawn here: a small monitor with a pen, in the program's colours.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1e, 0x5a, 0xa8));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 4, 28, 20, 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(5, 7, 22, 14);
    p.setBrush(QColor(0x1e, 0x5a, 0xa8));
    p.drawRect(13, 24, 6, 4);
    p.drawRect(9, 28, 14, 2);
    p.setPen(QPen(QColor(0xd2, 0x62, 0x0c), 2));
    p.drawLine(9, 18, 22, 10);
    p.end();
    return QIcon(pm);
}

class QtDialogWindow final : public DialogWindow {
public:
    explicit QtDialogWindow(const DialogTemplate& tpl) {
        QFont font(QString::fromStdString(tpl.font_family), tpl.font_points);
        m_dialog.setFont(font);
        m_dialog.setWindowTitle(QString::fromStdString(tpl.caption));
        m_dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        const QFontMetrics fm(font);
        const int base_x = std::max(1, fm.averageCharWidth());
        const int base_y = std::max(1, fm.height());
        m_dialog.setFixedSize(tpl.width_du * base_x / 4, tpl.height_du * base_y / 8);

        auto* layout = new QVBoxLayout(&m_dialog);
        auto* label = new QLabel(QString::fromStdString(tpl.placeholder), &m_dialog);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label, 1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &m_dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &m_dialog, [this] { end(DIALOG_OK); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &m_dialog, [this] { end(DIALOG_CANCEL); });
        layout->addWidget(buttons);
    }

    void set_icons() override { m_dialog.setWindowIcon(program_icon()); }
    void hide_at_bottom() override {
        m_dialog.lower();
        m_dialog.hide();
    }
    void set_tool_window() override {
        m_dialog.setWindowFlag(Qt::Tool, true);
        m_dialog.hide();  // changing the flags of a shown window shows it again; this one must stay hidden
    }
    void end(int code) override {
        m_ended = code;
        if (m_running) m_dialog.done(code);
    }
    bool is_visible() const override { return m_dialog.isVisible(); }
    bool is_tool_window() const override { return (m_dialog.windowFlags() & Qt::Tool) == Qt::Tool; }
    int width_px() const override { return m_dialog.width(); }
    int height_px() const override { return m_dialog.height(); }
    bool has_icon() const override { return !m_dialog.windowIcon().isNull(); }
    bool save_picture(const std::string& png_path) override {
        m_dialog.ensurePolished();
        return m_dialog.grab().save(QString::fromStdString(png_path), "PNG");
    }

    int run() {
        if (m_ended) return *m_ended;  // ended during initialisation: never shown
        m_running = true;
        const int code = m_dialog.exec();
        m_running = false;
        return m_ended ? *m_ended : (code == QDialog::Accepted ? DIALOG_OK : DIALOG_CANCEL);
    }

private:
    QDialog m_dialog;
    std::optional<int> m_ended;
    bool m_running = false;
};

}  // namespace

int run_modal_dialog(const DialogTemplate& tpl, const std::function<void(DialogWindow&)>& on_init) {
    std::unique_ptr<QApplication> own_app;
    if (!QApplication::instance()) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!display || !*display) && (!wayland || !*wayland) && !std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "Deployer";
        static char* argv[] = {name, nullptr};
        own_app = std::make_unique<QApplication>(argc, argv);
    }
    int code = DIALOG_CANCEL;
    {
        QtDialogWindow window(tpl);
        if (on_init) on_init(window);
        code = window.run();
    }
    return code;
}

}  // namespace platform::installer
