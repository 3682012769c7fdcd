#pragma once
// Decoder of LZARI streams: LZSS over a 4096-byte ring, with matches and literals coded by an adaptive
// arithmetic coder. A stream is a u32 (little-endian) decoded length followed by the coded bits, most
// significant bit of each byte first; bits past the end of the input read as 0.
//
// Streams come from files, so the decoder is defensive: the decoded length is capped by the caller's
// limit, and decoding stops once the coder has read well past the end of its input, instead of spinning
// out zero bits up to a hostile length.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

// Output buffer of the decoder.
class LZARI_BUF {
public:
    static constexpr std::int32_t GROWTH_STEP = 0x400000;

    explicit LZARI_BUF(std::size_t capacity);
    virtual ~LZARI_BUF() = default;

    void append(std::uint8_t byte);
    const std::uint8_t* data() const { return m_bytes.data(); }
    std::size_t length() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

class LZARI {
public:
    // Coder parameters of the format.
    static constexpr int N = 4096;       // ring buffer
    static constexpr int F = 60;         // longest match
    static constexpr int THRESHOLD = 2;  // matches longer than this are coded as matches
    static constexpr int N_CHAR = 256 - THRESHOLD + F;
    static constexpr int M = 15;
    static constexpr std::uint32_t Q1 = 1u << M;
    static constexpr std::uint32_t Q2 = 2 * Q1;
    static constexpr std::uint32_t Q3 = 3 * Q1;
    static constexpr std::uint32_t Q4 = 4 * Q1;
    static constexpr std::uint32_t MAX_CUM = Q1 - 1;
    // Longest stream we decode unless told otherwise.
    static constexpr std::uint32_t DEFAULT_MAX_DECODED = 512u << 20;

    LZARI() { reset(); }
    virtual ~LZARI() = default;
    LZARI(const LZARI&) = delete;
    LZARI& operator=(const LZARI&) = delete;

    // Frees the output and returns to the initial state.
    void reset();

    // Decodes a whole stream into a fresh output buffer. Returns the output, or null when nothing was
    // produced: input shorter than 4 bytes, a decoded length of 0 or above `max_decoded`, or a stream that
    // ran out before its length was reached. The buffer stays owned by this object.
    const LZARI_BUF* decode(const std::uint8_t* input, std::size_t size,
                            std::uint32_t max_decoded = DEFAULT_MAX_DECODED);

private:
    int get_bit();
    void start_model();
    void update_model(int sym);
    int binary_search_sym(std::uint32_t x) const;
    int binary_search_pos(std::uint32_t x) const;
    void narrow_and_renormalise();
    int decode_char();
    int decode_position();

    std::uint32_t m_decoded_length = 0;
    int m_char_to_sym[N_CHAR];
    int m_sym_to_char[N_CHAR + 1];
    std::uint32_t m_sym_freq[N_CHAR + 1];
    std::uint32_t m_sym_cum[N_CHAR + 1];
    std::uint32_t m_position_cum[N + 1];
    std::uint32_t m_low = 0, m_high = Q4, m_value = 0;
    std::uint8_t m_ring[N];

    const std::uint8_t* m_input = nullptr;
    std::size_t m_input_size = 0;
    std::size_t m_read_pos = 0;
    std::uint32_t m_byte = 0;
    std::uint32_t m_mask = 0;
    std::size_t m_bits_past_end = 0;

    std::vector<LZARI_BUF> m_out;  // zero or one buffer
};

}  // namespace raster
