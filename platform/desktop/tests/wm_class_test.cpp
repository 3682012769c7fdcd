#include "platform/desktop/wm_class.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

using namespace std::string_view_literals;

TEST(WmClass, SplitsTheTwoNamesWhateverTheBytes) {
    struct Case {
        std::string_view bytes;
        std::string_view instance;
        std::string_view window_class;
    };
    const Case cases[] = {
        {"slideshow\0screenClass\0"sv, "slideshow", "screenClass"},
        {"slideshow\0screenClass"sv, "slideshow", "screenClass"},  // the last zero missing
        {"POWERPNT"sv, "POWERPNT", ""},                            // one part only
        {"\0screenClass\0"sv, "", "screenClass"},
        {"a\0b\0c\0"sv, "a", "b"},  // extra parts are ignored
        {""sv, "", ""},
        {"\0\0"sv, "", ""},
    };
    for (const Case& c : cases) {
        const WmClass w = split_wm_class(c.bytes);
        EXPECT_EQ(w.instance, c.instance);
        EXPECT_EQ(w.window_class, c.window_class);
    }
}

TEST(WmClass, EitherNameMatchesAnEmptyNameNever) {
    const std::string_view bytes = "slideshow\0screenClass\0"sv;
    EXPECT_TRUE(wm_class_matches(bytes, "screenClass"));
    EXPECT_TRUE(wm_class_matches(bytes, "slideshow"));
    EXPECT_FALSE(wm_class_matches(bytes, "screenclass"));  // exact case
    EXPECT_FALSE(wm_class_matches(bytes, "screen"));
    EXPECT_FALSE(wm_class_matches(bytes, ""));
    EXPECT_FALSE(wm_class_matches("\0\0"sv, ""));
}

}  // namespace
}  // namespace platform
