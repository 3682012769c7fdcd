#include "platform/qt/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/debug_log.h"
#include "platform/instance_place.h"
#include "platform/peer_user.h"

namespace platform::qt {
namespace {

constexpr int POLL_MS = 50;
constexpr int KILL_WAIT_MS = 2000;
const char QUIT_REQUEST[] = "quit\n";

bool try_lock(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool send_quit(const QString& server) {
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(500)) return false;
    // Without a runtime folder the name lies in /tmp, where another user may have taken it first.
    if (!peer_is_same_user(static_cast<int>(socket.socketDescriptor()))) {
        debug_output("SingleInstance: the socket's server is another user's; not asked");
        socket.abort();
        return false;
    }
    socket.write(QUIT_REQUEST);
    const bool sent = socket.waitForBytesWritten(500);
    socket.disconnectFromServer();
    return sent;
}

int read_pid(int fd) {
    char buffer[32] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    if (n <= 0) return 0;
    // The file is outside input: anything but a plain pid that fits counts as none.
    int pid = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + n, pid);
    return ec == std::errc() && (end == buffer + n || *end == '\n') ? pid : 0;
}

// The holder is killed only when its executable is ours: a recycled pid never hits a stranger.
bool same_program(int pid) {
    std::error_code a, b;
    const auto theirs = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", a);
    const auto ours = std::filesystem::read_symlink("/proc/self/exe", b);
    return !a && !b && theirs == ours;
}

bool wait_for_lock(int fd, int wait_ms, const QString* server) {
    bool asked = false;
    for (int waited = 0;; waited += POLL_MS) {
        if (try_lock(fd)) return true;
        // The holder may still be starting and not yet listening: ask again until it hears.
        if (server && !asked) asked = send_quit(*server);
        if (waited >= wait_ms) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
}

}  // namespace

struct SingleInstance::Impl {
    int fd = -1;
    std::unique_ptr<QLocalServer> server;
    std::function<void()> quit_handler;
};

std::unique_ptr<SingleInstance> SingleInstance::claim(const std::string& name, int wait_ms) {
    const std::filesystem::path dir = runtime_folder();
    const std::string base = instance_base_name(name);
    const std::filesystem::path lock_path = dir / (base + ".lock");
    const QString server_name = QString::fromStdString((dir / (base + ".socket")).string());

    std::unique_ptr<SingleInstance> instance(new SingleInstance());
    instance->m = std::make_unique<Impl>();
    Impl& m = *instance->m;
    // Close-on-exec, so that children never inherit the lock.
    m.fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m.fd < 0) {
        debug_output("SingleInstance: cannot open the lock file " + lock_path.string());
        return nullptr;
    }
    // A lock file of another user (made first in a shared /tmp) would let that user decide who runs.
    struct stat owner {};
    if (::fstat(m.fd, &owner) != 0 || owner.st_uid != ::getuid()) {
        debug_output("SingleInstance: the lock file " + lock_path.string() + " is not this user's");
        ::close(m.fd);
        return nullptr;
    }
    if (!try_lock(m.fd)) {
        instance->m_replaced_older = true;
        if (!wait_for_lock(m.fd, wait_ms, &server_name)) {
            const int pid = read_pid(m.fd);
            if (pid > 0 && pid != ::getpid() && same_program(pid)) {
                debug_output("SingleInstance: the older copy did not end; killing it");
                ::kill(pid, SIGKILL);
            }
            if (!wait_for_lock(m.fd, KILL_WAIT_MS, nullptr)) {
                debug_output("SingleInstance: the lock stays held");
                ::close(m.fd);
                return nullptr;
            }
        }
    }
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(m.fd, 0) != 0 || ::pwrite(m.fd, pid.data(), pid.size(), 0) < 0)
        debug_output("SingleInstance: cannot record the pid");

    // The lock is ours, so any socket file left is stale.
    QLocalServer::removeServer(server_name);
    m.server = std::make_unique<QLocalServer>();
    m.server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m.server->listen(server_name))
        debug_output("SingleInstance: cannot listen: " + m.server->errorString().toStdString());
    Impl* impl = instance->m.get();
    QObject::connect(m.server.get(), &QLocalServer::newConnection, m.server.get(), [impl] {
        while (QLocalSocket* socket = impl->server->nextPendingConnection()) {
            if (!peer_is_same_user(static_cast<int>(socket->socketDescriptor()))) {
                debug_output("SingleInstance: a request from another user is refused");
                socket->abort();
                socket->deleteLater();
                continue;
            }
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [impl, socket] {
                // Only the one request is understood; anything else is read and dropped.
                while (socket->canReadLine()) {
                    if (socket->readLine(64) == QUIT_REQUEST && impl->quit_handler) impl->quit_handler();
                }
                if (socket->bytesAvailable() > 64) socket->abort();
            });
        }
    });
    return instance;
}

SingleInstance::~SingleInstance() {
    if (!m) return;
    m->server.reset();
    if (m->fd >= 0) ::close(m->fd);
}

void SingleInstance::on_quit_request(std::function<void()> handler) {
    m->quit_handler = std::move(handler);
}

}  // namespace platform::qt
