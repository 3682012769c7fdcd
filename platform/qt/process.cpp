#include "platform/qt/process.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace platform::qt {
namespace {

QStringList to_list(const std::vector<std::string>& arguments) {
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    return list;
}

}  // namespace

bool start_detached(const std::string& program, const std::vector<std::string>& arguments) {
    return QProcess::startDetached(QString::fromStdString(program), to_list(arguments));
}

std::string find_on_path(const std::string& program) {
    return QStandardPaths::findExecutable(QString::fromStdString(program)).toStdString();
}

struct ChildProcess::Impl {
    QProcess process;
};

ChildProcess::ChildProcess() : m(std::make_unique<Impl>()) {}

ChildProcess::~ChildProcess() {
    terminate();
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
    // The death signal follows the thread that forks, so children are started from the GUI thread.
    m->process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m->process.setProgram(QString::fromStdString(program));
    m->process.setArguments(to_list(arguments));
    m->process.setProcessChannelMode(QProcess::ForwardedChannels);
    m->process.start();
    return m->process.waitForStarted(5000);
}

bool ChildProcess::running() const {
    if (m->process.state() == QProcess::NotRunning) return false;
    // A zero wait picks up an exit the event loop has not delivered yet.
    m->process.waitForFinished(0);
    return m->process.state() != QProcess::NotRunning;
}

void ChildProcess::on_finished(std::function<void()> handler) {
    QObject::disconnect(&m->process, &QProcess::finished, nullptr, nullptr);
    if (handler)
        QObject::connect(&m->process, &QProcess::finished,
                         [h = std::move(handler)](int, QProcess::ExitStatus) { h(); });
}

void ChildProcess::terminate() {
    if (m->process.state() == QProcess::NotRunning) return;
    m->process.kill();
    m->process.waitForFinished(2000);
}

}  // namespace platform::qt
