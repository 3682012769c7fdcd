#include "platform/qt/overlay/tool_process.h"

#include <QProcess>
#include <QStringList>

namespace platform::qt {

struct ToolProcess::Impl {
    std::unique_ptr<QProcess> process;
    std::function<void()> ended;
};

ToolProcess::ToolProcess() : m(std::make_unique<Impl>()) {}

ToolProcess::~ToolProcess() {
    // A tool still running ends with the program that started it.
    if (m->process) m->process->disconnect();
}

bool ToolProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                        std::function<void()> ended) {
    if (running()) return false;
    QStringList args;
    for (const std::string& a : arguments) args << QString::fromStdString(a);
    auto process = std::make_unique<QProcess>();
    process->setProgram(QString::fromStdString(program));
    process->setArguments(args);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted(5000)) return false;
    m->ended = std::move(ended);
    QObject::connect(process.get(), &QProcess::finished, [this] {
        auto done = std::move(m->ended);
        m->ended = nullptr;
        if (done) done();
    });
    m->process = std::move(process);
    return true;
}

bool ToolProcess::running() const {
    return m->process && m->process->state() != QProcess::NotRunning;
}

}  // namespace platform::qt
