#pragma once
// An LZARI encoder for tests only (the system never writes LZARI streams): the published scheme and a
// plain search for the longest match instead of the reference's tree. Its parameters are the format's,
// written out here rather than taken from the decoder, so that a wrong constant there cannot agree
// with itself.

#include <algorithm>
#include <cstdint>
#include <vector>

class LzariTestEncoder {
public:
    std::vector<std::uint8_t> encode(const std::vector<std::uint8_t>& text) {
        std::vector<std::uint8_t> out;
        const std::uint32_t n = static_cast<std::uint32_t>(text.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        if (n == 0) return out;
        m_out = &out;
        start_model();
        // History: the ring's initial spaces, then the text.
        std::vector<std::uint8_t> h(N - F, ' ');
        h.reserve(h.size() + text.size());
        for (const std::uint8_t c : text)
            h.push_back(c);  // a range insert trips a false GCC 12 bounds warning
        std::size_t pos = N - F;
        while (pos < h.size()) {
            int best_len = 0, best_dist = 0;
            const std::size_t left = std::min<std::size_t>(F, h.size() - pos);
            for (int d = 1; d <= N - F - 1 && static_cast<std::size_t>(d) <= pos; ++d) {
                const std::size_t from = pos - d;
                if (h[from] != h[pos]) continue;
                int len = 0;
                while (static_cast<std::size_t>(len) < left && h[from + len] == h[pos + len]) ++len;
                if (len > best_len) {
                    best_len = len;
                    best_dist = d;
                    if (static_cast<std::size_t>(len) == left) break;
                }
            }
            if (best_len > THRESHOLD) {
                encode_char(255 - THRESHOLD + best_len);
                encode_position(best_dist - 1);
                pos += best_len;
            } else {
                encode_char(h[pos]);
                ++pos;
            }
        }
        ++m_shifts;
        output(m_low < Q1 ? 0 : 1);
        if (m_mask != 128) m_out->push_back(m_byte);
        return out;
    }

private:
    static constexpr int N = 4096, F = 60, THRESHOLD = 2, N_CHAR = 256 - THRESHOLD + F;
    static constexpr int M = 15;
    static constexpr std::uint32_t Q1 = 1u << M, Q2 = 2 * Q1, Q3 = 3 * Q1, Q4 = 4 * Q1, MAX_CUM = Q1 - 1;

    void put_bit(int bit) {
        if (bit) m_byte |= m_mask;
        m_mask >>= 1;
        if (m_mask == 0) {
            m_out->push_back(m_byte);
            m_byte = 0;
            m_mask = 128;
        }
    }
    void output(int bit) {
        put_bit(bit);
        for (; m_shifts > 0; --m_shifts) put_bit(!bit);
    }
    void start_model() {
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
    void update_model(int sym) {
        if (m_sym_cum[0] >= MAX_CUM) {
            std::uint32_t c = 0;
            for (int i = N_CHAR; i > 0; --i) {
                m_sym_cum[i] = c;
                c += (m_sym_freq[i] = (m_sym_freq[i] + 1) >> 1);
            }
            m_sym_cum[0] = c;
        }
        int i = sym;
        while (m_sym_freq[i] == m_sym_freq[i - 1]) --i;
        if (i < sym) {
            const int ch_i = m_sym_to_char[i], ch_sym = m_sym_to_char[sym];
            m_sym_to_char[i] = ch_sym;
            m_sym_to_char[sym] = ch_i;
            m_char_to_sym[ch_i] = sym;
            m_char_to_sym[ch_sym] = i;
        }
        ++m_sym_freq[i];
        while (--i >= 0) ++m_sym_cum[i];
    }
    void renormalise() {
        for (;;) {
            if (m_high <= Q2) {
                output(0);
            } else if (m_low >= Q2) {
                output(1);
                m_low -= Q2;
                m_high -= Q2;
            } else if (m_low >= Q1 && m_high <= Q3) {
                ++m_shifts;
                m_low -= Q1;
                m_high -= Q1;
            } else {
                break;
            }
            m_low += m_low;
            m_high += m_high;
        }
    }
    void encode_char(int ch) {
        const int sym = m_char_to_sym[ch];
        const std::uint64_t range = m_high - m_low;
        m_high = static_cast<std::uint32_t>(m_low + range * m_sym_cum[sym - 1] / m_sym_cum[0]);
        m_low = static_cast<std::uint32_t>(m_low + range * m_sym_cum[sym] / m_sym_cum[0]);
        renormalise();
        update_model(sym);
    }
    void encode_position(int position) {
        const std::uint64_t range = m_high - m_low;
        m_high = static_cast<std::uint32_t>(m_low + range * m_position_cum[position] / m_position_cum[0]);
        m_low = static_cast<std::uint32_t>(m_low + range * m_position_cum[position + 1] / m_position_cum[0]);
        renormalise();
    }

    std::vector<std::uint8_t>* m_out = nullptr;
    std::uint8_t m_byte = 0;
    std::uint8_t m_mask = 128;
    int m_shifts = 0;
    std::uint32_t m_low = 0, m_high = Q4;
    int m_char_to_sym[N_CHAR];
    int m_sym_to_char[N_CHAR + 1];
    std::uint32_t m_sym_freq[N_CHAR + 1];
    std::uint32_t m_sym_cum[N_CHAR + 1];
    std::uint32_t m_position_cum[N + 1];
};
