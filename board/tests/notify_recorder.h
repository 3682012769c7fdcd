#pragma once
// A notification queue that records what was posted, for tests.

#include <cstdint>
#include <utility>
#include <vector>

#include "board/notify.h"

namespace board::testing {

class NotifyRecorder : public app_notify {
public:
    void post(std::uint32_t key, std::int32_t value) override { posts.emplace_back(key, value); }
    bool ready() const override { return is_ready; }
    std::vector<std::uint32_t> keys() const {
        std::vector<std::uint32_t> out;
        for (const auto& p : posts) out.push_back(p.first);
        return out;
    }

    std::vector<std::pair<std::uint32_t, std::int32_t>> posts;
    bool is_ready = true;
};

}  // namespace board::testing
