#include "common/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "common/unicode.h"

namespace lumvale::json {

namespace {

// Bytes that can be copied as they are: printable ASCII other than '"' and '\\'.
constexpr bool plain_ascii(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

void write_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: {
      static constexpr char hex[] = "0123456789abcdef";
      const char buf[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
      out.append(buf, 6);
    }
  }
}

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

constexpr std::uint64_t has_zero_byte(std::uint64_t v) { return (v - kOnes) & ~v & kHighs; }

// Whether any of the eight bytes needs more than a copy: a control byte, '"',
// '\\', or the start of a sequence outside ASCII.
constexpr bool needs_attention(std::uint64_t w) {
  return ((w - 0x20 * kOnes) & ~w & kHighs) | has_zero_byte(w ^ ('"' * kOnes)) |
         has_zero_byte(w ^ ('\\' * kOnes)) | (w & kHighs);
}

}  // namespace

void write_string(std::string& out, std::string_view s) {
  out += '"';
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t run = 0;  // start of the pending run of bytes copied unchanged
  std::size_t i = 0;
  while (i < n) {
    // Most cell text is plain ASCII: skip it eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (needs_attention(w)) break;
      i += 8;
    }
    if (i >= n) break;
    const auto c = static_cast<unsigned char>(p[i]);
    if (plain_ascii(c)) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const std::size_t len = unicode::valid_sequence_length(s.substr(i));
      if (len != 0) {
        i += len;
        continue;
      }
      out.append(p + run, i - run);
      out += "\xEF\xBF\xBD";
    } else {
      out.append(p + run, i - run);
      write_escape(out, c);
    }
    ++i;
    run = i;
  }
  out.append(p + run, n - run);
  out += '"';
}

void write_u64(std::string& out, std::uint64_t v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void write_double(std::string& out, double v) {
  if (!std::isfinite(v)) {
    write_null(out);
    return;
  }
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

void write_bool(std::string& out, bool v) { out += v ? "true" : "false"; }

void write_optional(std::string& out, const std::optional<std::string>& v) {
  if (v) write_string(out, *v); else write_null(out);
}
void write_optional(std::string& out, const std::optional<std::uint64_t>& v) {
  if (v) write_u64(out, *v); else write_null(out);
}
void write_optional(std::string& out, const std::optional<double>& v) {
  if (v) write_double(out, *v); else write_null(out);
}

std::string string_value(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  write_string(out, s);
  return out;
}

}  // namespace lumvale::json
