#include "raster/sprite/qa_sprite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/registry.h"
#include "raster/dib/dib_gdi.h"
#include "raster/formats/image_files.h"

namespace raster {

namespace {

qa_sprite* new_sprite() {
    return static_cast<qa_sprite*>(dib_mem_alloc(sizeof(qa_sprite)));
}

std::uint16_t get16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | (p[1] << 8));
}
std::uint32_t get32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::uint8_t mix(std::uint8_t d, std::uint8_t s, int a) {
    return std::uint8_t(d + a * (s - d) / 256);
}

void draw_run_pixel(std::uint8_t* d, const std::uint8_t* s, int alpha) {
    if (alpha == 255) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        return;
    }
    for (int k = 0; k < 3; ++k) d[k] = mix(d[k], s[k], alpha);
}

}  // namespace

qa_sprite* sprite_build(const packed_dib* image, int frames) {
    if (dib_width(image) <= 0 || image->biBitCount != 8 || frames < 1 || frames > QA_MAX_FRAMES)
        return nullptr;
    const int fw = image->biWidth / frames, fh = image->biHeight;
    if (fw <= 0 || fw > 0xFFFF || fh > 0xFFFF) return nullptr;
    qa_sprite* s = new_sprite();
    if (s == nullptr) return nullptr;
    s->magic = QA_MAGIC;
    s->frame_width = fw;
    s->frame_height = fh;
    s->frame_count = frames;
    int min_x = fw, min_y = fh, max_x = 0, max_y = 0;
    std::vector<qa_run> runs;
    for (int f = 0; f < frames; ++f) {
        runs.clear();
        for (int k = 0; k < fh; ++k) {
            const std::uint8_t* row = dib_pixel_ptr(image, f * fw, k);
            int start = 0, value = row[0];
            auto store = [&](int end) {
                if (value <= QA_ALPHA_THRESHOLD) return;
                runs.push_back({std::uint16_t(start), std::uint16_t(k), std::uint16_t(end - start),
                                std::uint8_t(value), 0});
                s->total_pixels += end - start;
            };
            for (int l = 0; l < fw; ++l) {
                const int v = row[l];
                if (v > QA_ALPHA_THRESHOLD) {
                    min_x = std::min(min_x, l);
                    max_x = std::max(max_x, l);
                    min_y = std::min(min_y, k);
                    max_y = std::max(max_y, k);
                }
                if (l == 0 || v == value) continue;
                store(l);
                start = l;
                value = v;
            }
            store(fw);
        }
        if (runs.empty()) continue;
        auto* block = static_cast<qa_run*>(dib_mem_alloc(runs.size() * sizeof(qa_run)));
        if (block == nullptr) {
            sprite_free(s);
            return nullptr;
        }
        std::memcpy(block, runs.data(), runs.size() * sizeof(qa_run));
        s->frames[f] = {std::uint32_t(runs.size()), block};
    }
    if (max_x < min_x) min_x = max_x = 0;
    if (max_y < min_y) min_y = max_y = 0;
    s->min_x = min_x;
    s->min_y = min_y;
    s->max_x = max_x;
    s->max_y = max_y;
    return s;
}

int sprite_free(qa_sprite* s) {
    if (s == nullptr) return 1;
    for (qa_frame& f : s->frames) dib_mem_free(f.runs);
    dib_mem_free(s);
    return 1;
}

std::string sprite_cache_name(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && dot > name_start) return path.substr(0, dot) + ".qa";
    return path + ".qa";
}

qa_sprite* sprite_parse_cache(const std::uint8_t* data, std::size_t size) {
    if (data == nullptr || size < QA_HEADER_BYTES || get16(data) != QA_MAGIC) return nullptr;
    const std::int32_t fw = std::int32_t(get32(data + 12)), fh = std::int32_t(get32(data + 16));
    const std::int32_t frames = std::int32_t(get32(data + 36)), total = std::int32_t(get32(data + 40));
    if (frames < 1 || frames > QA_MAX_FRAMES || fw <= 0 || fh <= 0 || fw > 0xFFFF || fh > 0xFFFF)
        return nullptr;
    const std::uint64_t frame_area = std::uint64_t(fw) * std::uint64_t(fh);
    std::uint64_t expected = QA_HEADER_BYTES;
    for (int f = 0; f < QA_MAX_FRAMES; ++f) {
        const std::uint32_t count = get32(data + 44 + 8 * f);
        if (f >= frames && count != 0) return nullptr;  // slots beyond the frame count must be empty
        if (count > frame_area) return nullptr;
        expected += std::uint64_t(count) * QA_RUN_BYTES;
    }
    if (expected != size) return nullptr;
    qa_sprite* s = new_sprite();
    if (s == nullptr) return nullptr;
    s->magic = QA_MAGIC;
    s->hot_x = std::int32_t(get32(data + 4));
    s->hot_y = std::int32_t(get32(data + 8));
    s->frame_width = fw;
    s->frame_height = fh;
    s->min_x = std::int32_t(get32(data + 20));
    s->min_y = std::int32_t(get32(data + 24));
    s->max_x = std::int32_t(get32(data + 28));
    s->max_y = std::int32_t(get32(data + 32));
    s->frame_count = frames;
    s->total_pixels = total;
    const std::uint8_t* p = data + QA_HEADER_BYTES;
    std::uint64_t pixels = 0;
    for (int f = 0; f < frames; ++f) {
        const std::uint32_t count = get32(data + 44 + 8 * f);
        if (count == 0) continue;
        auto* runs = static_cast<qa_run*>(dib_mem_alloc(std::size_t(count) * sizeof(qa_run)));
        if (runs == nullptr) {
            sprite_free(s);
            return nullptr;
        }
        s->frames[f] = {count, runs};
        std::uint64_t frame_pixels = 0;
        for (std::uint32_t i = 0; i < count; ++i, p += QA_RUN_BYTES) {
            qa_run r{get16(p), get16(p + 2), get16(p + 4), p[6], 0};
            // Runs drive pointer arithmetic at draw time: each must lie inside its frame.
            if (r.y >= fh || r.length == 0 || std::int64_t(r.x) + r.length > fw ||
                r.alpha <= QA_ALPHA_THRESHOLD) {
                sprite_free(s);
                return nullptr;
            }
            runs[i] = r;
            frame_pixels += r.length;
        }
        if (frame_pixels > frame_area) {
            sprite_free(s);
            return nullptr;
        }
        pixels += frame_pixels;
    }
    if (pixels != std::uint64_t(std::uint32_t(total))) {
        sprite_free(s);
        return nullptr;
    }
    return s;
}

std::vector<std::uint8_t> sprite_serialise(const qa_sprite* s) {
    std::vector<std::uint8_t> out;
    if (s == nullptr) return out;
    out.reserve(QA_HEADER_BYTES + std::size_t(s->total_pixels > 0 ? 0 : 0));
    put16(out, QA_MAGIC);
    put16(out, 0);
    const std::int32_t fields[] = {s->hot_x, s->hot_y, s->frame_width, s->frame_height, s->min_x,
                                   s->min_y, s->max_x, s->max_y,       s->frame_count,  s->total_pixels};
    for (std::int32_t v : fields) put32(out, std::uint32_t(v));
    for (const qa_frame& f : s->frames) {
        put32(out, f.run_count);
        put32(out, 0);  // the run-list address has no meaning in a file
    }
    for (const qa_frame& f : s->frames) {
        for (std::uint32_t i = 0; i < f.run_count; ++i) {
            const qa_run& r = f.runs[i];
            put16(out, r.x);
            put16(out, r.y);
            put16(out, r.length);
            out.push_back(r.alpha);
            out.push_back(0);
        }
    }
    return out;
}

qa_sprite* sprite_load_cache(const std::string& path) {
    std::ifstream in(sprite_cache_name(path), std::ios::binary);
    if (!in) return nullptr;
    // The file's bytes and the runs made from them are alive together: each may take half the budget.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < std::streamoff(QA_HEADER_BYTES) || size > std::streamoff(READ_BUDGET_BYTES / 2))
        return nullptr;
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
    return sprite_parse_cache(bytes.data(), bytes.size());
}

int sprite_save_cache(const qa_sprite* s, const std::string& path) {
    if (s == nullptr) return 0;
    const std::vector<std::uint8_t> bytes = sprite_serialise(s);
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return platform::write_file_atomically(sprite_cache_name(path), data) ? 1 : 0;
}

qa_sprite* sprite_load(SpriteCache cache, const std::string& path, int frames) {
    bool replace_cache = cache == SpriteCache::Rebuild;
    if (cache == SpriteCache::Use) {
        if (qa_sprite* s = sprite_load_cache(path)) {
            if (s->frame_count == frames) return s;
            sprite_free(s);
        }
        // A cache that exists but cannot be used is stale or damaged: replace it after the rebuild.
        std::ifstream probe(sprite_cache_name(path), std::ios::binary);
        replace_cache = bool(probe);
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return nullptr;
    packed_dib* image = img_read_bmp(f);
    std::fclose(f);
    qa_sprite* s = sprite_build(image, frames);
    dib_free(image);
    if (s != nullptr && replace_cache) sprite_save_cache(s, path);
    return s;
}

int sprite_check(const packed_dib* dst, int frame, const qa_sprite* s, const packed_dib* strip) {
    if (s == nullptr || frame < 0 || frame >= s->frame_count || frame >= QA_MAX_FRAMES) return 0;
    if (s->frames[frame].runs == nullptr) return 0;
    if (dst != nullptr && (dib_width(dst) <= 0 || dst->biBitCount != 24)) return 0;
    if (strip != nullptr) {
        if (dib_width(strip) <= 0 || strip->biBitCount != 24) return 0;
        if (std::int64_t(strip->biWidth) != std::int64_t(s->frame_count) * s->frame_width) return 0;
        if (strip->biHeight != s->frame_height) return 0;
    }
    return 1;
}

int sprite_draw_frame(const packed_dib* strip, packed_dib* dst, int x, int y, const qa_sprite* s, int frame) {
    // Both are required here: the check accepts a missing one for callers that only test the sprite.
    if (strip == nullptr || dst == nullptr || sprite_check(dst, frame, s, strip) == 0) return 0;
    const std::int64_t px = std::int64_t(x) + s->hot_x, py = std::int64_t(y) + s->hot_y;
    const int fw = s->frame_width, fh = s->frame_height;
    if (px + fw <= 0 || py + fh <= 0 || px >= dst->biWidth || py >= dst->biHeight) return 0;
    const qa_frame& f = s->frames[frame];
    const int column0 = frame * fw;
    const bool fits = px >= 0 && py >= 0 && px + fw <= dst->biWidth && py + fh <= dst->biHeight;
    for (std::uint32_t i = 0; i < f.run_count; ++i) {
        const qa_run& r = f.runs[i];
        const std::uint8_t* src = dib_pixel_ptr(strip, column0 + r.x, r.y);
        if (fits) {
            std::uint8_t* d = dib_pixel_ptr(dst, int(px) + r.x, int(py) + r.y);
            if (r.alpha == 255) {
                std::memcpy(d, src, std::size_t(r.length) * 3);
                continue;
            }
            for (int j = 0; j < r.length; ++j) draw_run_pixel(d + 3 * j, src + 3 * j, r.alpha);
            continue;
        }
        for (int j = 0; j < r.length; ++j) {
            const std::int64_t tx = px + r.x + j, ty = py + r.y;
            if (tx < 0 || ty < 0 || tx >= dst->biWidth || ty >= dst->biHeight) continue;
            draw_run_pixel(dib_pixel_ptr(dst, int(tx), int(ty)), src + 3 * j, r.alpha);
        }
    }
    return 1;
}

int sprite_draw_frame_part(packed_dib* dst, int x, int y, const packed_dib* strip, const qa_sprite* s,
                           int frame, int sx, int sy, int sw, int sh) {
    if (strip == nullptr || dst == nullptr || sprite_check(dst, frame, s, strip) == 0) return 0;
    if (sx < 0 || sy < 0) return 0;
    const int fw = s->frame_width, fh = s->frame_height;
    sw = int(std::min<std::int64_t>(sw, std::int64_t(fw) - sx));
    sh = int(std::min<std::int64_t>(sh, std::int64_t(fh) - sy));
    if (sw <= 0 || sh <= 0) return 0;
    if (sx == 0 && sy == 0 && sw == fw && sh == fh) return sprite_draw_frame(strip, dst, x, y, s, frame);
    const std::int64_t px = std::int64_t(x) + s->hot_x, py = std::int64_t(y) + s->hot_y;
    const qa_frame& f = s->frames[frame];
    const int column0 = frame * fw;
    for (std::uint32_t i = 0; i < f.run_count; ++i) {
        const qa_run& r = f.runs[i];
        if (r.y < sy || r.y >= sy + sh) continue;
        const int from = std::max<int>(r.x, sx), to = std::min<int>(r.x + r.length, sx + sw);
        const std::uint8_t* src = dib_pixel_ptr(strip, column0 + from, r.y);
        for (int c = from; c < to; ++c, src += 3) {
            const std::int64_t tx = px + (c - sx), ty = py + (r.y - sy);
            if (tx < 0 || ty < 0 || tx >= dst->biWidth || ty >= dst->biHeight) continue;
            draw_run_pixel(dib_pixel_ptr(dst, int(tx), int(ty)), src, r.alpha);
        }
    }
    return 1;
}

int sprite_alpha_at(const qa_sprite* s, int x, int y, int* alpha) {
    if (s == nullptr || x < 0 || y < 0 || x >= s->frame_width || y >= s->frame_height) return 0;
    const qa_frame& f = s->frames[0];
    for (std::uint32_t i = 0; i < f.run_count; ++i) {
        const qa_run& r = f.runs[i];
        if (r.y == y && x >= r.x && x < r.x + r.length) {
            if (alpha != nullptr) *alpha = r.alpha;
            return 1;
        }
    }
    return 0;
}

packed_dib* sprite_grab_under(const qa_sprite* s, platform::gfx::Surface* window, const packed_dib* strip,
                              int x, int y) {
    if (s == nullptr || dib_width(strip) <= 0) return nullptr;
    platform::gfx::Backend* b = platform::gfx::backend();
    platform::gfx::Surface* source = window != nullptr ? window : (b != nullptr ? b->screen() : nullptr);
    if (source == nullptr) return nullptr;
    const int w = strip->biWidth, h = strip->biHeight;
    if (x < 0) x = (source->width() - w) / 2;
    if (y < 0) y = (source->height() - h) / 2;
    packed_dib* grab = dib_from_dc_rect(source, source, x, y, w, h);
    if (grab == nullptr) return nullptr;
    sprite_draw_frame(strip, grab, 0, 0, s, 0);
    return grab;
}

}  // namespace raster
