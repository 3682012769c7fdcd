#pragma once
// Who is at the other end of a local (Unix-domain) socket. The programs' local channels take requests
// only from, and send them only to, processes of the same user: file modes alone do not hold when a
// socket name in a shared folder was taken first by someone else.

namespace platform {

// True when the connected local socket's peer runs as this process's user; false for anything else,
// including a descriptor that is no connected local socket.
bool peer_is_same_user(int socket_fd);

}  // namespace platform
