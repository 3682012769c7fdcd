#include "raster/records/lzari.h"

#include <algorithm>
#include <cstring>

namespace {

// The coder looks M + 2 bits ahead; a sound stream never needs more than that past its last byte, so
// anything well beyond is a stream that has run dry.
constexpr std::size_t MAX_BITS_PAST_END = 64;

}  // namespace

namespace raster {

LZARI_BUF::LZARI_BUF(std::size_t capacity) {
    m_bytes.reserve(capacity);
}

void LZARI_BUF::append(std::uint8_t byte) {
    if (m_bytes.size() == m_bytes.capacity()) {
        // Grow to the next multiple of the step, as the format's reference buffer does.
        const std::size_t want = (m_bytes.size() + 1 + GROWTH_STEP - 1) / GROWTH_STEP * GROWTH_STEP;
        m_bytes.reserve(want);
    }
    m_bytes.push_back(byte);
}

void LZARI::reset() {
    m_out.clear();
    m_decoded_length = 0;
    std::memset(m_char_to_sym, 0, sizeof m_char_to_sym);
    std::memset(m_sym_to_char, 0, sizeof m_sym_to_char);
    std::memset(m_sym_freq, 0, sizeof m_sym_freq);
    std::memset(m_sym_cum, 0, sizeof m_sym_cum);
    std::memset(m_position_cum, 0, sizeof m_position_cum);
    std::memset(m_ring, 0, sizeof m_ring);
    m_low = 0;
    m_high = Q4;
    m_value = 0;
    m_input = nullptr;
    m_input_size = 0;
    m_read_pos = 0;
    m_byte = 0;
    m_mask = 128;
    m_bits_past_end = 0;
}

int LZARI::get_bit() {
    if (m_mask == 128) {
        if (m_read_pos < m_input_size) {
            m_byte = m_input[m_read_pos];
        } else {
            m_byte = 0;
            m_bits_past_end += 8;
        }
        ++m_read_pos;
    }
    const int bit = (m_byte & m_mask) ? 1 : 0;
    m_mask >>= 1;
    if (m_mask == 0) m_mask = 128;
    return bit;
}

void LZARI::start_model() {
    m_sym_cum[N_CHAR] = 0;
    for (int sym = N_CHAR; sym >= 1; --sym) {
        const int ch = sym - 1;
        m_char_to_sym[ch] = sym;
        m_sym_to_char[sym] = ch;
        m_sym_freq[sym] = 1;
        m_sym_cum[sym - 1] = m_sym_cum[sym] + m_sym_freq[sym];
    }
    m_sym_freq[0] = 0;
    m_position_cum[N] = 0;
    for (int i = N; i >= 1; --i) m_position_cum[i - 1] = m_position_cum[i] + 10000 / (i + 200);
}

void LZARI::update_model(int sym) {
    if (m_sym_cum[0] >= MAX_CUM) {
        std::uint32_t c = 0;
        for (int i = N_CHAR; i > 0; --i) {
            m_sym_cum[i] = c;
            c += (m_sym_freq[i] = (m_sym_freq[i] + 1) >> 1);
        }
        m_sym_cum[0] = c;
    }
    int i = sym;
    while (m_sym_freq[i] == m_sym_freq[i - 1]) --i;  // sym_freq[0] is 0, so this stops at 1
    if (i < sym) {
        const int ch_i = m_sym_to_char[i];
        const int ch_sym = m_sym_to_char[sym];
        m_sym_to_char[i] = ch_sym;
        m_sym_to_char[sym] = ch_i;
        m_char_to_sym[ch_i] = sym;
        m_char_to_sym[ch_sym] = i;
    }
    ++m_sym_freq[i];
    while (--i >= 0) ++m_sym_cum[i];
}

int LZARI::binary_search_sym(std::uint32_t x) const {
    int i = 1, j = N_CHAR;
    while (i < j) {
        const int k = (i + j) / 2;
        if (m_sym_cum[k] > x)
            i = k + 1;
        else
            j = k;
    }
    return i;
}

int LZARI::binary_search_pos(std::uint32_t x) const {
    int i = 1, j = N;
    while (i < j) {
        const int k = (i + j) / 2;
        if (m_position_cum[k] > x)
            i = k + 1;
        else
            j = k;
    }
    return i - 1;
}

void LZARI::narrow_and_renormalise() {
    for (;;) {
        if (m_low >= Q2) {
            m_value -= Q2;
            m_low -= Q2;
            m_high -= Q2;
        } else if (m_low >= Q1 && m_high <= Q3) {
            m_value -= Q1;
            m_low -= Q1;
            m_high -= Q1;
        } else if (m_high > Q2) {
            break;
        }
        m_low += m_low;
        m_high += m_high;
        m_value = 2 * m_value + static_cast<std::uint32_t>(get_bit());
    }
}

int LZARI::decode_char() {
    // All of low, high and value stay below Q4 (2^17) and the totals below 2^15, so 64-bit products are
    // exact. A corrupt stream can put value outside [low, high); the search result is then clamped by
    // the search itself and the coder carries on producing garbage, which the caller's checks reject.
    const std::uint64_t range = m_high - m_low;
    if (range == 0) return -1;
    const std::uint64_t x = ((static_cast<std::uint64_t>(m_value - m_low) + 1) * m_sym_cum[0] - 1) / range;
    const int sym = binary_search_sym(static_cast<std::uint32_t>(x));
    m_high = static_cast<std::uint32_t>(m_low + (range * m_sym_cum[sym - 1]) / m_sym_cum[0]);
    m_low = static_cast<std::uint32_t>(m_low + (range * m_sym_cum[sym]) / m_sym_cum[0]);
    narrow_and_renormalise();
    const int ch = m_sym_to_char[sym];
    update_model(sym);
    return ch;
}

int LZARI::decode_position() {
    const std::uint64_t range = m_high - m_low;
    if (range == 0) return -1;
    const std::uint64_t x =
        ((static_cast<std::uint64_t>(m_value - m_low) + 1) * m_position_cum[0] - 1) / range;
    const int position = binary_search_pos(static_cast<std::uint32_t>(x));
    m_high = static_cast<std::uint32_t>(m_low + (range * m_position_cum[position]) / m_position_cum[0]);
    m_low = static_cast<std::uint32_t>(m_low + (range * m_position_cum[position + 1]) / m_position_cum[0]);
    narrow_and_renormalise();
    return position;
}

const LZARI_BUF* LZARI::decode(const std::uint8_t* input, std::size_t size, std::uint32_t max_decoded) {
    reset();
    if (!input || size < 4) return nullptr;
    m_decoded_length = static_cast<std::uint32_t>(input[0]) | static_cast<std::uint32_t>(input[1]) << 8 |
                       static_cast<std::uint32_t>(input[2]) << 16 |
                       static_cast<std::uint32_t>(input[3]) << 24;
    if (m_decoded_length == 0 || m_decoded_length > max_decoded) return nullptr;

    m_input = input + 4;
    m_input_size = size - 4;
    // The reference sizing: thirty times the input, at most 16 MiB to begin with.
    std::size_t capacity = 30 * size + 1;
    if (capacity > 0xFFFFFF || size > 0xFFFFFF) capacity = 0x1000000;
    m_out.emplace_back(std::min<std::size_t>(capacity, m_decoded_length));
    LZARI_BUF& out = m_out.front();

    for (int i = 0; i < M + 2; ++i) m_value = 2 * m_value + static_cast<std::uint32_t>(get_bit());
    start_model();
    std::memset(m_ring, ' ', N - F);
    int r = N - F;

    std::uint32_t count = 0;
    while (count < m_decoded_length) {
        if (m_bits_past_end > MAX_BITS_PAST_END) break;
        const int c = decode_char();
        if (c < 0) break;
        if (c < 256) {
            out.append(static_cast<std::uint8_t>(c));
            m_ring[r] = static_cast<std::uint8_t>(c);
            r = (r + 1) & (N - 1);
            ++count;
        } else {
            const int p = decode_position();
            if (p < 0) break;
            const int from = (r - p - 1) & (N - 1);
            const int length = c - 255 + THRESHOLD;
            for (int k = 0; k < length && count < m_decoded_length; ++k) {
                const std::uint8_t b = m_ring[(from + k) & (N - 1)];
                out.append(b);
                m_ring[r] = b;
                r = (r + 1) & (N - 1);
                ++count;
            }
        }
    }
    if (count < m_decoded_length) {
        m_out.clear();
        return nullptr;
    }
    return &out;
}

}  // namespace raster
