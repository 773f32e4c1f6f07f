/*
 * Checks and repairs UTF-8 by hand and leaves case mapping and character properties to ICU. Case
 * mapping repairs its input first, then goes through UTF-16, the form ICU's mapping functions
 * take; the property tests work on single code points.
 */
#include "common/unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vector>

namespace lumvale::unicode {

std::size_t valid_sequence_length(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = b(0);
  if (b0 < 0x80) return 1;
  // The bounds test comes first, so a sequence cut off by the end of `s` yields 0 instead of a
  // read past it.
  auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (b0 == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b(1) > 0x9F) return 0;   // surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (b0 == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b(1) > 0x8F) return 0;   // above U+10FFFF
    return 4;
  }
  return 0;
}

std::string sanitize_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t n = valid_sequence_length(s.substr(i));
    if (n == 0) {
      // Replaces and steps over one byte, not a whole broken sequence: E2 82 41 gives two U+FFFD
      // and then "A".
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

namespace {

using CaseMap = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Each ICU step runs twice, once without a buffer to learn the length and once to fill one. The
// measuring call reports a buffer overflow in `status`, and ICU functions do nothing when handed a
// failure, hence the resets. If a filling call fails, the repaired but unmapped text comes back.
std::string map_case(std::string_view in, CaseMap map) {
  const std::string s = sanitize_utf8(in);
  UErrorCode status = U_ZERO_ERROR;
  int32_t len16 = 0;
  u_strFromUTF8(nullptr, 0, &len16, s.data(), static_cast<int32_t>(s.size()), &status);
  status = U_ZERO_ERROR;
  std::vector<UChar> src(static_cast<std::size_t>(len16) + 1);
  u_strFromUTF8(src.data(), len16 + 1, nullptr, s.data(), static_cast<int32_t>(s.size()), &status);
  if (U_FAILURE(status)) return s;

  status = U_ZERO_ERROR;
  // Measured anew because mapping can change the length: "ß" is one UTF-16 unit, its upper case
  // "SS" two.
  int32_t mapped_len = map(nullptr, 0, src.data(), len16, "", &status);
  std::vector<UChar> mapped(static_cast<std::size_t>(mapped_len) + 1);
  status = U_ZERO_ERROR;
  map(mapped.data(), mapped_len + 1, src.data(), len16, "", &status);
  if (U_FAILURE(status)) return s;

  status = U_ZERO_ERROR;
  int32_t len8 = 0;
  u_strToUTF8(nullptr, 0, &len8, mapped.data(), mapped_len, &status);
  std::string out(static_cast<std::size_t>(len8), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8(out.data(), len8 + 1, nullptr, mapped.data(), mapped_len, &status);
  if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return s;
  return out;
}

}  // namespace

std::string to_lower(std::string_view s) { return map_case(s, u_strToLower); }
std::string to_upper(std::string_view s) { return map_case(s, u_strToUpper); }

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

bool is_grapheme_extend(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
}

bool is_printable(char32_t c) {
  // Must precede the switch: the plain space is itself a U_SPACE_SEPARATOR, which is refused
  // below.
  if (c == U' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return true;
  }
}

}  // namespace lumvale::unicode
