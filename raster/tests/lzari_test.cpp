#include "raster/records/lzari.h"
#include "raster/tests/lzari_test_encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using raster::LZARI;
using raster::LZARI_BUF;

namespace {

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> decoded(const std::vector<std::uint8_t>& stream) {
    LZARI lz;
    const LZARI_BUF* out = lz.decode(stream.data(), stream.size());
    if (!out) return {};
    return {out->data(), out->data() + out->length()};
}

}  // namespace

TEST(Lzari, RoundTripsTextsOfEveryShape) {
    std::srand(7);
    std::vector<std::uint8_t> noise(3000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(std::rand());
    std::vector<std::uint8_t> ramp;
    for (int i = 0; i < 5000; ++i) ramp.push_back(static_cast<std::uint8_t>(i * 7 / 13));
    std::vector<std::uint8_t> zeros(20000, 0);  // long runs, many model rescalings
    const struct {
        const char* why;
        std::vector<std::uint8_t> text;
    } cases[] = {
        {"one byte", bytes("x")},
        {"leading spaces match the ring's fill", bytes("      spaces first")},
        {"repeats", bytes("abcabcabcabcabcabcabcabcabcabcabcabcabcabc")},
        {"noise", noise},
        {"ramp", ramp},
        {"zeros", zeros},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LzariTestEncoder enc;
        const auto stream = enc.encode(c.text);
        EXPECT_EQ(decoded(stream), c.text);
    }
}

TEST(Lzari, CompressesRepetition) {
    LzariTestEncoder enc;
    const auto stream = enc.encode(std::vector<std::uint8_t>(20000, 0));
    EXPECT_LT(stream.size(), 1000u);  // about 11 bits per 60-byte match
}

TEST(Lzari, GivesNothingForEmptyOrBrokenStreams) {
    LzariTestEncoder enc;
    auto good = enc.encode(bytes("hello hello hello hello"));
    LZARI lz;
    EXPECT_EQ(lz.decode(good.data(), 3), nullptr);  // shorter than the length word
    const std::uint8_t zero_length[] = {0, 0, 0, 0, 0xAB, 0xCD};
    EXPECT_EQ(lz.decode(zero_length, sizeof zero_length), nullptr);  // decoded length 0
    EXPECT_EQ(lz.decode(nullptr, 10), nullptr);

    // A stated length far beyond what the bits can carry: the coder runs dry and gives up.
    std::vector<std::uint8_t> hostile = {0xFF, 0xFF, 0xFF, 0x0F, 0x12, 0x34};
    EXPECT_EQ(lz.decode(hostile.data(), hostile.size()), nullptr);
    // Above the caller's cap.
    EXPECT_EQ(lz.decode(good.data(), good.size(), 10), nullptr);
    EXPECT_NE(lz.decode(good.data(), good.size(), 23), nullptr);
}

TEST(Lzari, AHandDerivedStreamOfOneLiteral) {
    // "A" (65) is symbol 66 of 314 equally likely ones, so its interval is [2^17 * 248/314, 2^17 * 249/314)
    // = [103523, 103940): above Q2, and after one doubling still above Q2, so the first two bits are 1, 1.
    LzariTestEncoder enc;
    const auto stream = enc.encode(bytes("A"));
    ASSERT_GE(stream.size(), 5u);
    EXPECT_EQ(stream[0], 1);
    EXPECT_EQ(stream[4] >> 6, 3);  // the first two bits are 1, 1
    EXPECT_EQ(decoded(stream), bytes("A"));
}
