#include "platform/peer_user.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

bool peer_is_same_user(int socket_fd) {
    if (socket_fd < 0) return false;
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer)
        return false;
    // A descriptor that is no connected socket reports pid 0.
    return peer.pid > 0 && peer.uid == ::getuid();
}

}  // namespace platform
