// The peer check of local sockets: connected ends of this user pass; anything that is not a connected
// local socket fails, and so does another user's process (tried when the tests may change user).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/peer_user.h"

using platform::peer_is_same_user;

TEST(PeerUser, ConnectedEndsOfThisUserPass) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_TRUE(peer_is_same_user(ends[0]));
    EXPECT_TRUE(peer_is_same_user(ends[1]));
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(PeerUser, WhatIsNoConnectedLocalSocketFails) {
    EXPECT_FALSE(peer_is_same_user(-1));
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    EXPECT_FALSE(peer_is_same_user(pipe_ends[0]));
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    const int unconnected = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(unconnected, 0);
    EXPECT_FALSE(peer_is_same_user(unconnected));
    ::close(unconnected);
    EXPECT_FALSE(peer_is_same_user(unconnected));  // closed by now
}

TEST(PeerUser, AnotherUsersProcessFails) {
    if (::getuid() != 0) GTEST_SKIP() << "needs to start a process of another user";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qbtest-peer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms::all);
    const std::string path = (dir / "s").string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::chmod(path.c_str(), 0777);
    ASSERT_EQ(::listen(server, 1), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Nobody's process connects and waits for the other end to close.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (s < 0 || ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
        char c;
        (void)::read(s, &c, 1);
        ::_exit(0);
    }
    pollfd waiting{server, POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 10000), 1) << "the other user's process did not connect";
    const int accepted = ::accept(server, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    EXPECT_FALSE(peer_is_same_user(accepted));
    ::close(accepted);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(server);
    std::filesystem::remove_all(dir);
}
