#include "raster/sprite/qa_sprite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/gfx/fake_gfx.h"
#include "raster/formats/image_files.h"
#include "raster/tests/dib/dib_test_util.h"

namespace raster {
namespace {

using test::DibPtr;
using test::make;
using test::Tally;

struct SpriteDeleter {
    void operator()(qa_sprite* s) const { sprite_free(s); }
};
using SpritePtr = std::unique_ptr<qa_sprite, SpriteDeleter>;

// An 8-bit strip whose pixel values are given row by row.
DibPtr alpha_image(int w, int h, const std::vector<int>& values) {
    DibPtr d = make(w, h, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            *dib_pixel_ptr(d.get(), x, y) = std::uint8_t(values[std::size_t(y * w + x)]);
    }
    return d;
}

TEST(SpriteBuild, RunsFromARow) {
    DibPtr img = alpha_image(7, 1, {0, 0, 30, 30, 30, 10, 255});
    SpritePtr s(sprite_build(img.get(), 1));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->frames[0].run_count, 2u);
    const qa_run& a = s->frames[0].runs[0];
    EXPECT_EQ(a.x, 2);
    EXPECT_EQ(a.length, 3);
    EXPECT_EQ(a.alpha, 30);
    const qa_run& b = s->frames[0].runs[1];
    EXPECT_EQ(b.x, 6);
    EXPECT_EQ(b.length, 1);
    EXPECT_EQ(b.alpha, 255);
    EXPECT_EQ(s->total_pixels, 4);
    EXPECT_EQ(s->min_x, 2);
    EXPECT_EQ(s->max_x, 6);
    EXPECT_EQ(s->frame_width, 7);
}

TEST(SpriteBuild, FrameCountsAndThreshold) {
    DibPtr img = alpha_image(60, 1, std::vector<int>(60, 20));  // 20 never forms runs
    for (int frames : {0, 31, -1}) EXPECT_EQ(sprite_build(img.get(), frames), nullptr) << frames;
    SpritePtr thirty(sprite_build(img.get(), 30));
    ASSERT_TRUE(thirty);
    EXPECT_EQ(thirty->frame_width, 2);
    for (const qa_frame& f : thirty->frames) {
        EXPECT_EQ(f.run_count, 0u);
        EXPECT_EQ(f.runs, nullptr);
    }
    EXPECT_EQ(thirty->min_x, 0);
    EXPECT_EQ(thirty->max_y, 0);
    DibPtr rgb24 = make(4, 4, true);
    EXPECT_EQ(sprite_build(rgb24.get(), 1), nullptr);
    EXPECT_EQ(sprite_build(nullptr, 1), nullptr);
    DibPtr narrow = alpha_image(3, 1, {255, 255, 255});
    EXPECT_EQ(sprite_build(narrow.get(), 4), nullptr);  // frame width 0
}

TEST(SpriteCache, NameRules) {
    EXPECT_EQ(sprite_cache_name("skin/btn.bmp"), "skin/btn.qa");
    EXPECT_EQ(sprite_cache_name("skin/btn"), "skin/btn.qa");
    EXPECT_EQ(sprite_cache_name("skin.d/btn"), "skin.d/btn.qa");  // a dot in a folder name does not count
    EXPECT_EQ(sprite_cache_name("skin/.hidden"), "skin/.hidden.qa");
    EXPECT_EQ(sprite_cache_name("a.b.bmp"), "a.b.qa");
}

SpritePtr sample_sprite() {
    DibPtr img = alpha_image(8, 2, {0, 50, 50, 255, 0, 255, 255, 30, 21, 0, 0, 0, 99, 99, 0, 0});
    return SpritePtr(sprite_build(img.get(), 2));
}

TEST(SpriteCache, RoundTripAndFileLayout) {
    SpritePtr s = sample_sprite();
    s->hot_x = -3;
    s->hot_y = 7;
    const std::vector<std::uint8_t> bytes = sprite_serialise(s.get());
    std::size_t runs = 0;
    for (const qa_frame& f : s->frames) runs += f.run_count;
    ASSERT_EQ(bytes.size(), QA_HEADER_BYTES + 8 * runs);
    EXPECT_EQ(bytes[0], 550 & 0xFF);
    EXPECT_EQ(bytes[1], 550 >> 8);
    EXPECT_EQ(bytes[36], 2);  // frame count
    for (int f = 0; f < 30; ++f) {
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[44 + 8 * f + 4 + i], 0) << "address field of slot " << f;
    }
    SpritePtr back(sprite_parse_cache(bytes.data(), bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_EQ(sprite_serialise(back.get()), bytes);
    EXPECT_EQ(back->hot_x, -3);
    EXPECT_EQ(back->hot_y, 7);
}

TEST(SpriteCache, RefusesHostileFiles) {
    SpritePtr s = sample_sprite();
    const std::vector<std::uint8_t> good = sprite_serialise(s.get());
    auto with32 = [&](std::size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
        return b;
    };
    auto with16 = [&](std::size_t at, std::uint16_t v) {
        std::vector<std::uint8_t> b = good;
        b[at] = std::uint8_t(v);
        b[at + 1] = std::uint8_t(v >> 8);
        return b;
    };
    const std::size_t run0 = QA_HEADER_BYTES;
    struct Case {
        const char* why;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"bad magic", with16(0, 551)},
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"trailing bytes",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 100)},
        {"frame count 0", with32(36, 0)},
        {"frame count 31", with32(36, 31)},
        {"zero frame width", with32(12, 0)},
        {"negative frame height", with32(16, 0xFFFFFFFF)},
        {"count in an unused slot", with32(44 + 8 * 5, 1)},
        {"huge run count", with32(44, 0x20000000)},
        {"run beyond the frame", with16(run0 + 4, 200)},
        {"run row beyond the frame", with16(run0 + 2, 2)},
        {"run of alpha 20",
         [&] {
             auto b = good;
             b[run0 + 6] = 20;
             return b;
         }()},
        {"run of length 0", with16(run0 + 4, 0)},
        {"total that disagrees", with32(40, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Tally t;
        EXPECT_EQ(sprite_parse_cache(c.bytes.data(), c.bytes.size()), nullptr);
        EXPECT_EQ(t.live(), 0);
    }
    EXPECT_EQ(sprite_parse_cache(nullptr, 0), nullptr);
}

class SpriteFiles : public testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("qa_sprite_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write_bmp(const packed_dib* d) {
        const std::string path = (dir / "mask.bmp").string();
        EXPECT_EQ(img_write_bmp(path.c_str(), d), 1);
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(SpriteFiles, LoadBuildsCachesAndRebuildsBadCaches) {
    DibPtr img = alpha_image(8, 2, {0, 50, 50, 255, 0, 255, 255, 30, 21, 0, 0, 0, 99, 99, 0, 0});
    const std::string bmp = write_bmp(img.get());
    const std::string qa = sprite_cache_name(bmp);
    SpritePtr first(sprite_load(SpriteCache::Use, bmp, 2));
    ASSERT_TRUE(first);
    EXPECT_FALSE(std::filesystem::exists(qa));  // without a rebuild request the cache is not written
    SpritePtr rebuilt(sprite_load(SpriteCache::Rebuild, bmp, 2));
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(std::filesystem::exists(qa));
    EXPECT_EQ(sprite_serialise(rebuilt.get()), sprite_serialise(first.get()));

    // A cache that is used: change the hot spot in the file and see it come back.
    std::vector<std::uint8_t> bytes = sprite_serialise(rebuilt.get());
    bytes[4] = 9;
    std::ofstream(qa, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SpritePtr cached(sprite_load(SpriteCache::Use, bmp, 2));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->hot_x, 9);

    // A damaged cache is ignored, the sprite rebuilt from the bitmap and the cache replaced.
    bytes[0] = 0;
    std::ofstream(qa, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    SpritePtr repaired(sprite_load(SpriteCache::Use, bmp, 2));
    ASSERT_TRUE(repaired);
    EXPECT_EQ(repaired->hot_x, 0);
    SpritePtr reread(sprite_load_cache(bmp));
    ASSERT_TRUE(reread);
    // A cache made for another frame count is not used.
    SpritePtr other(sprite_load(SpriteCache::Use, bmp, 1));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->frame_count, 1);
    EXPECT_EQ(sprite_load(SpriteCache::Use, (dir / "missing.bmp").string(), 1), nullptr);
}

// A 2-frame sprite over a colour strip whose frame 1 is green.
struct DrawFixture {
    DibPtr mask = alpha_image(6, 2, {255, 128, 0, 255, 255, 255, 0, 255, 0, 0, 0, 64});
    SpritePtr sprite{sprite_build(mask.get(), 2)};
    DibPtr strip = make(6, 2, true, rgb(0, 200, 0));
};

TEST(SpriteDraw, MixRuleAndPlacement) {
    DrawFixture f;
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 2; ++y) dib_set_pixel(f.strip.get(), x, y, rgb(200, 0, 0), 1.0f, false);
    }
    DibPtr dst = make(8, 4, true, 0);
    ASSERT_EQ(sprite_draw_frame(f.strip.get(), dst.get(), 2, 1, f.sprite.get(), 0), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 2, 1), rgb(200, 0, 0));              // alpha 255 copies
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 1), rgb(128 * 200 / 256, 0, 0));  // 128: 0 + trunc(128 x 200 / 256)
    EXPECT_EQ(dib_get_pixel(dst.get(), 4, 1), 0u);
    EXPECT_EQ(dib_get_pixel(dst.get(), 3, 2), rgb(200, 0, 0));
    ASSERT_EQ(sprite_draw_frame(f.strip.get(), dst.get(), 5, 0, f.sprite.get(), 1), 1);
    EXPECT_EQ(dib_get_pixel(dst.get(), 5, 0), rgb(0, 200, 0));
    EXPECT_EQ(dib_get_pixel(dst.get(), 7, 1), rgb(0, 64 * 200 / 256, 0));
    // Hot spot moves every draw.
    f.sprite->hot_x = 1;
    DibPtr moved = make(8, 4, true, 0);
    ASSERT_EQ(sprite_draw_frame(f.strip.get(), moved.get(), 0, 0, f.sprite.get(), 0), 1);
    EXPECT_EQ(dib_get_pixel(moved.get(), 1, 0), rgb(200, 0, 0));
}

TEST(SpriteDraw, ClippedAndRefused) {
    DrawFixture f;
    DibPtr whole = make(10, 4, true, 0), clipped = make(10, 4, true, 0);
    ASSERT_EQ(sprite_draw_frame(f.strip.get(), whole.get(), 3, 1, f.sprite.get(), 0), 1);
    // At x = -2 the visible runs are drawn pixel by pixel: column 2 of the frame lands on 0.
    ASSERT_EQ(sprite_draw_frame(f.strip.get(), clipped.get(), -2, 1, f.sprite.get(), 0), 1);
    EXPECT_EQ(dib_get_pixel(clipped.get(), 0, 1), dib_get_pixel(whole.get(), 5, 1));
    EXPECT_EQ(sprite_draw_frame(f.strip.get(), clipped.get(), -3, 0, f.sprite.get(), 0), 0);  // wholly left
    EXPECT_EQ(sprite_draw_frame(f.strip.get(), clipped.get(), 10, 0, f.sprite.get(), 0), 0);
    EXPECT_EQ(sprite_draw_frame(f.strip.get(), clipped.get(), 0, 0, f.sprite.get(), 2), 0);
    EXPECT_EQ(sprite_draw_frame(nullptr, clipped.get(), 0, 0, f.sprite.get(), 0), 0);
    EXPECT_EQ(sprite_draw_frame(f.strip.get(), nullptr, 0, 0, f.sprite.get(), 0), 0);
    DibPtr wrong_strip = make(5, 2, true);
    EXPECT_EQ(sprite_draw_frame(wrong_strip.get(), clipped.get(), 0, 0, f.sprite.get(), 0), 0);
    DibPtr mask_dst = make(10, 4, false);
    EXPECT_EQ(sprite_draw_frame(f.strip.get(), mask_dst.get(), 0, 0, f.sprite.get(), 0), 0);
    EXPECT_EQ(sprite_check(nullptr, 0, f.sprite.get(), nullptr), 1);
}

TEST(SpriteDraw, PartsAndHitTest) {
    DrawFixture f;
    DibPtr whole = make(6, 4, true, 0), part = make(6, 4, true, 0);
    ASSERT_EQ(sprite_draw_frame(f.strip.get(), whole.get(), 0, 0, f.sprite.get(), 0), 1);
    ASSERT_EQ(sprite_draw_frame_part(part.get(), 2, 2, f.strip.get(), f.sprite.get(), 0, 1, 0, 5, 9), 1);
    EXPECT_EQ(dib_get_pixel(part.get(), 2, 2),
              dib_get_pixel(whole.get(), 1, 0));  // part's top-left at (2, 2)
    EXPECT_EQ(dib_get_pixel(part.get(), 3, 3), dib_get_pixel(whole.get(), 2, 1));
    EXPECT_EQ(dib_get_pixel(part.get(), 0, 0), 0u);
    EXPECT_EQ(sprite_draw_frame_part(part.get(), 0, 0, f.strip.get(), f.sprite.get(), 0, -1, 0, 2, 2), 0);
    EXPECT_EQ(sprite_draw_frame_part(part.get(), 0, 0, f.strip.get(), f.sprite.get(), 0, 3, 0, 2, 2), 0);
    int alpha = 0;
    EXPECT_EQ(sprite_alpha_at(f.sprite.get(), 1, 0, &alpha), 1);
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(sprite_alpha_at(f.sprite.get(), 2, 0, &alpha), 0);  // value 0
    EXPECT_EQ(sprite_alpha_at(f.sprite.get(), 3, 0, &alpha), 0);  // outside frame 0
    EXPECT_EQ(sprite_alpha_at(f.sprite.get(), 0, -1, &alpha), 0);
}

TEST(SpriteDraw, GrabUnderFromAPresetScreen) {
    platform::gfx::FakeBackend backend;
    platform::gfx::ScopedBackend installed(&backend);
    backend.set_screen(std::make_unique<platform::gfx::FakeSurface>(20, 10, 0x0000FF));  // blue screen
    DrawFixture f;
    DibPtr grab(sprite_grab_under(f.sprite.get(), nullptr, f.strip.get(), -1, -1));
    ASSERT_TRUE(grab);
    EXPECT_EQ(dib_width(grab.get()), 6);
    EXPECT_EQ(dib_get_pixel(grab.get(), 0, 0), rgb(0, 200, 0));  // frame 0 over the screen
    EXPECT_EQ(dib_get_pixel(grab.get(), 2, 0), rgb(0, 0, 255));
    backend.fake_screen()->set_failing(true);
    EXPECT_EQ(sprite_grab_under(f.sprite.get(), nullptr, f.strip.get(), 0, 0), nullptr);
}

}  // namespace
}  // namespace raster
