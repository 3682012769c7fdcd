// The single-instance request line: what a second start writes reads back the same; anything else a
// peer writes is no request.
#include <gtest/gtest.h>

#include <string>

#include "platform/whiteboard/wb_instance_line.h"

using namespace platform::wb;

TEST(InstanceLine, WrittenRequestsReadBack) {
    const InstanceRequest requests[] = {
        {0, 0, 0}, {0x0010, 1, 0}, {1127, 0, -5}, {4294967295u, ~std::uintptr_t{0}, -1}};
    for (const InstanceRequest& r : requests) {
        for (bool answer : {false, true}) {
            std::string line = format_instance_request(r, answer);
            EXPECT_EQ(line.back(), '\n');
            InstanceRequest got{7, 7, 7};
            bool asked = !answer;
            ASSERT_TRUE(parse_instance_request(line, &got, &asked)) << line;
            EXPECT_EQ(got.msg, r.msg);
            EXPECT_EQ(got.wparam, r.wparam);
            EXPECT_EQ(got.lparam, r.lparam);
            EXPECT_EQ(asked, answer);
        }
    }
}

TEST(InstanceLine, AnythingElseIsNoRequest) {
    const char* lines[] = {
        "",
        "16",
        "16 1",
        "16 1 0 2",
        "16 1 0 1 1",
        "16 1 0 10",
        "16  1 0",
        "16x1 0",
        "16 1x0",
        "-16 1 0",
        "16 -1 0",
        "16 1 0x",
        "4294967296 0 0",
        "a b c",
        "16\t1\t0",
        "16 1 0 1x",
        "16 1 0  1",
        " \r\n",
        "16 1 99999999999999999999",
    };
    for (const char* line : lines) {
        InstanceRequest got{7, 8, 9};
        bool asked = true;
        EXPECT_FALSE(parse_instance_request(line, &got, &asked)) << '"' << line << '"';
        EXPECT_EQ(got.msg, 7u) << line;  // left alone
        EXPECT_TRUE(asked) << line;
    }
    // White space around the line, as a line read with its end, is allowed.
    InstanceRequest got;
    bool asked = false;
    EXPECT_TRUE(parse_instance_request("  16 1 0 1\r\n", &got, &asked));
    EXPECT_EQ(got.msg, 16u);
    EXPECT_TRUE(asked);
}
