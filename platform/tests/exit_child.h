#pragma once
// Runs a body in a forked child that ends the process with exit() while its threads still run: what
// static objects are torn down then must not be in use by those threads.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

// The body gets the log path (removed first) and ends the child itself; `codes` says what its exit
// statuses other than 0 mean.
inline void expect_clean_exit(void (*body)(const std::string&), const std::string& log_path,
                              const char* codes) {
    std::remove(log_path.c_str());
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) body(log_path);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the program died at exit (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << codes;
}

}  // namespace test_support
