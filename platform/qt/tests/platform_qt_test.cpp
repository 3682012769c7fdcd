#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <atomic>
#include <fstream>
#include <thread>

#include "platform/qt/application.h"
#include "platform/qt/process.h"
#include "platform/qt/qt_message_loop.h"
#include "platform/qt/tests/qt_test_app.h"
#include "platform/qt/tray.h"

namespace platform::qt {
namespace {

using test_support::app;
using test_support::pump_until;

struct Recorder final : MessageHandler {
    std::vector<Message> seen;
    void on_message(const Message& m) override { seen.push_back(m); }
};

TEST(QtMessageLoop, PostsFromThreadsArriveInOrderOnTheLoopThread) {
    app();
    QtMessageLoop loop;
    Recorder r;
    const WindowId w = loop.add_window(r);
    std::thread poster([&] {
        for (int i = 0; i < 200; ++i) ASSERT_TRUE(loop.post(w, WM_USER + 1, i, -i));
    });
    poster.join();
    pump_until([&] { return r.seen.size() == 200; }, 2000);
    ASSERT_EQ(r.seen.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(r.seen[i].wparam, static_cast<std::uintptr_t>(i));
    loop.remove_window(w);
    EXPECT_FALSE(loop.post(w, WM_USER, 0, 0));
}

TEST(QtMessageLoop, TimersFireByIdRestartAndStop) {
    app();
    QtMessageLoop loop;
    Recorder r;
    const WindowId w = loop.add_window(r);
    loop.set_timer(w, 5, 20);
    loop.set_timer(w, 6, 10000);
    pump_until([&] { return r.seen.size() >= 2; }, 2000);
    loop.kill_timer(w, 5);
    ASSERT_GE(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].msg, WM_TIMER);
    EXPECT_EQ(r.seen[0].wparam, 5u);
    EXPECT_FALSE(loop.timer_running(w, 5));
    EXPECT_TRUE(loop.timer_running(w, 6));
    const std::size_t count = r.seen.size();
    pump_until([] { return false; }, 100);
    EXPECT_EQ(r.seen.size(), count);  // a killed timer stays silent
    loop.remove_window(w);
}

// A watcher hears of a child's end from the event loop itself, whichever way the child ended.
TEST(ChildProcess, TellsOfItsEndAtOnce) {
    app();
    for (const char* script : {"exit 3", "kill -KILL $$"}) {
        SCOPED_TRACE(script);
        ChildProcess child;
        int ends = 0;
        child.on_finished([&] { ++ends; });
        ASSERT_TRUE(child.start("/bin/sh", {"-c", script}));
        pump_until([&] { return ends > 0; }, 5000);
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(child.running());
    }
}

TEST(SystemLanguage, LocalesMapToLanguageIds) {
    app();
    const std::pair<const char*, std::uint16_t> cases[] = {
        {"en_US", 0x0409}, {"zh_CN", 0x0804}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04},
        {"zh_MO", 0x1404}, {"zh", 0x0804},    {"tr_TR", 0x041F}, {"de_DE", 0x0407}, {"pt_BR", 0},
        {"ru_RU", 0x0419}, {"ar_EG", 0x0401}, {"ja_JP", 0x0411}, {"ko_KR", 0x0412},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(system_language_id(name), id) << name;
}

class Helper {
public:
    Helper(const QString& runtime, const QString& marker, const QString& display = ":97") {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("DISPLAY", display);
        m_process.setProcessEnvironment(env);
        m_process.start(QCoreApplication::applicationDirPath() + "/instance_helper",
                        {"handover-test", marker});
        m_process.waitForStarted(5000);
    }
    ~Helper() {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    bool wait_ready(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (m_process.canReadLine() && m_process.readLine().startsWith("ready")) return true;
            if (m_process.state() == QProcess::NotRunning) return false;
            m_process.waitForReadyRead(50);
        }
        return false;
    }
    bool wait_exit(int ms) { return m_process.waitForFinished(ms); }
    bool running() const { return m_process.state() == QProcess::Running; }
    int exit_code() const { return m_process.exitCode(); }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

std::vector<qint64> children_of(qint64 pid) {
    std::vector<qint64> out;
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (qint64 c; in >> c;) out.push_back(c);
    return out;
}

// A tip Qt would take for markup reads, once Qt renders it, exactly as the language file wrote it.
TEST(TrayTip, ShowsLanguageTextsAsWritten) {
    app();
    for (const std::u16string text : {u"<b>Ready</b>", u"Touch  <i>on</i> &amp; ready", u"<p>Gone"}) {
        const QString tip = QString::fromStdU16String(tray_tip_text(text, false));
        ASSERT_TRUE(Qt::mightBeRichText(tip));  // how Qt's own tip reads it
        QTextDocument shown;
        shown.setHtml(tip);
        EXPECT_EQ(shown.toPlainText().toStdU16String(), text);
        EXPECT_EQ(tray_tip_text(text, true), text);  // the bus takes the text itself
    }
    EXPECT_EQ(tray_tip_text(u"Ready", false), u"Ready");  // plain tips go unchanged
    EXPECT_EQ(tray_tip_text(u"a < b", false), u"a < b");
}

TEST(SingleInstance, NewerStartEndsTheOlderCleanly) {
    app();
    QTemporaryDir runtime;
    const QString old_marker = runtime.filePath("old"), new_marker = runtime.filePath("new");
    Helper older(runtime.path(), old_marker);
    ASSERT_TRUE(older.wait_ready(5000));
    const std::vector<qint64> old_children = children_of(older.pid());
    ASSERT_EQ(old_children.size(), 1u);

    Helper newer(runtime.path(), new_marker);
    ASSERT_TRUE(newer.wait_ready(8000));
    ASSERT_TRUE(older.wait_exit(2000));
    EXPECT_EQ(older.exit_code(), 0);
    std::ifstream marker(old_marker.toStdString());
    std::string word;
    marker >> word;
    EXPECT_EQ(word, "quit");                                       // it ran its exit path
    EXPECT_NE(::kill(static_cast<pid_t>(old_children[0]), 0), 0);  // and its child is gone
    EXPECT_TRUE(newer.running());
}

TEST(SingleInstance, ACopyOnAnotherDisplayIsLeftRunning) {
    app();
    QTemporaryDir runtime;
    Helper first(runtime.path(), runtime.filePath("a"), ":97");
    ASSERT_TRUE(first.wait_ready(5000));
    Helper other_screen(runtime.path(), runtime.filePath("b"), ":98.0");
    ASSERT_TRUE(other_screen.wait_ready(5000));
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(other_screen.running());
    // The lock lies in the runtime folder, one per display.
    EXPECT_EQ(QDir(runtime.path()).entryList({"handover-test-*.lock"}).size(), 2);
    // The same display's next screen is the same display: that start ends the first copy.
    Helper same_display(runtime.path(), runtime.filePath("c"), ":97.1");
    ASSERT_TRUE(same_display.wait_ready(8000));
    EXPECT_TRUE(first.wait_exit(2000));
    EXPECT_TRUE(other_screen.running());
}

TEST(SingleInstance, TwoStartsAtOnceLeaveOneRunning) {
    app();
    QTemporaryDir runtime;
    Helper first(runtime.path(), runtime.filePath("a"));
    Helper second(runtime.path(), runtime.filePath("b"));
    pump_until([&] { return !(first.running() && second.running()); }, 10000);
    QThread::msleep(300);
    EXPECT_NE(first.running(), second.running());
}

}  // namespace
}  // namespace platform::qt
