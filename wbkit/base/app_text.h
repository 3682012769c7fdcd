#pragma once
// Bounded 8-bit text operations of the toolkit. Text is the system's 8-bit encoding, which on this
// platform is UTF-8, so the "ANSI" conversions keep UTF-8 and only mend invalid sequences.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

using app_colorref = std::uint32_t;  // 0x00BBGGRR

constexpr std::size_t APP_TEXT_CHARS = 1024;  // the working buffer of the replace and format helpers

// Empties dst and copies at most size - 1 characters; nothing when size is 0.
void app_copy_bounded(char* dst, std::size_t size, const char* src);
// Replaces every occurrence of pattern in place; the result is cut to capacity - 1 and to 1023
// characters. An empty pattern changes nothing.
void app_replace_all(char* text, std::size_t capacity, const char* pattern, const char* replacement);
// Equal length and equal without regard to ASCII case.
int app_equal_nocase(const char* a, const char* b);
// Formats into a 1024-character buffer and copies the result when it is shorter than size; otherwise
// dst is left empty. The format may come from a language file, so only "%d" (taking the next value)
// and "%%" are conversions; a "%d" beyond the values given and every other '%' stay literal.
// Returns 1 when the result was copied.
int app_format_bounded(char* dst, std::size_t size, const char* format,
                       std::initializer_list<long long> values);
template <typename... Ints>
int app_format_bounded(char* dst, std::size_t size, const char* format, Ints... values) {
    return app_format_bounded(dst, size, format, {static_cast<long long>(values)...});
}
// 1 when text ends with suffix, without regard to case.
int app_ends_with(const char* suffix, const char* text);
// Replaces each of " * / : < > ? \ | with '-'.
void app_sanitize_name(char* text);
// "R,G,B" -> COLORREF, each part masked to 8 bits; 0 for an empty text or fewer than two commas.
app_colorref app_parse_rgb(const char* text);

// A new counted block (free it with app_mem_free) holding the text in the system's 8-bit encoding:
// UTF-16 -> UTF-8, unpaired surrogates become '?'. Null for null or overlong input.
char* app_wide_to_ansi(const char16_t* text);
// UTF-8 in, the 8-bit encoding out: a copy in which each invalid byte sequence becomes '?'.
char* app_utf8_to_ansi(const char* text);
// As app_wide_to_ansi into a caller buffer (emptied first, at most size - 1 bytes, never a cut
// character). Returns 1 when the whole text fit.
int app_wide_to_ansi_into(std::size_t size, const char16_t* text, char* buffer);

// Lower-cases ASCII letters in place.
void app_lower_ascii(char* text);
