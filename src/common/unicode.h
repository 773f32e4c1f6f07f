#pragma once
// Unicode rules that must not depend on the process locale.

#include <string>
#include <string_view>

namespace lumvale::unicode {

// Decodes `s` as UTF-8, replacing each ill-formed sequence with U+FFFD.
std::string sanitize_utf8(std::string_view s);

// Full (multi-character) case mappings of the root locale.
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);

// Calls `f(code_point, bytes)` for each code point of well-formed UTF-8 `s`;
// an ill-formed sequence arrives as U+FFFD with its offending bytes.
template <class F>
void for_each_code_point(std::string_view s, F&& f);

bool is_white_space(char32_t c);
bool is_grapheme_extend(char32_t c);
// Control, format, unassigned, private-use, surrogate and separator code
// points other than the plain space.
bool is_printable(char32_t c);

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0.
std::size_t valid_sequence_length(std::string_view s);

template <class F>
void for_each_code_point(std::string_view s, F&& f) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = b0 < 0x80 ? 1 : valid_sequence_length(s.substr(i));
    if (n == 0) {
      f(char32_t{0xFFFD}, s.substr(i, 1));
      ++i;
      continue;
    }
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    f(c, s.substr(i, n));
    i += n;
  }
}

}  // namespace lumvale::unicode
