/*
 * Turns the text of a test case into a name of ASCII letters, digits and underscores, or into a
 * quoted one-line printout. For a name, words_of walks the text once and joins the words it finds
 * with underscores, up to 64 bytes; the spelling function passed to it decides which single marks
 * become words. Those functions chain, the wider ones falling back to the narrower. row_name keeps
 * the names already given in a static set, so it relies on index 0 coming first in a table.
 */
#include "support/case_names.h"

#include <set>

namespace lumvale::test {
namespace {

constexpr std::size_t kMaxName = 64;
constexpr std::size_t kMaxQuoted = 160;

const char* spelled(char c) {
  switch (c) {
    case '*': return "star";
    case '+': return "plus";
    case '-': return "minus";
    case '/': return "slash";
    case '\\': return "bslash";
    case '=': return "eq";
    case '<': return "lt";
    case '>': return "gt";
    case '%': return "pct";
    case '?': return "qmark";
    case '~': return "tilde";
    case ';': return "semi";
    case '$': return "dollar";
    case '@': return "at";
    case '#': return "hash";
    case '&': return "amp";
    case '!': return "bang";
    default: return nullptr;
  }
}

// Brackets only count when they pile up, as in deep nesting.
const char* spelled_in_run(char c) {
  switch (c) {
    case '[': return "lbr";
    case ']': return "rbr";
    case '{': return "lbrace";
    case '}': return "rbrace";
    case '(': return "lpar";
    case ')': return "rpar";
    default: return spelled(c);
  }
}

// For a text of punctuation alone, where every mark is the case.
const char* spelled_always(char c) {
  switch (c) {
    case '"': return "dquote";
    case '\'': return "quote";
    case ',': return "comma";
    case ':': return "colon";
    case '.': return "dot";
    case ' ': return "space";
    default: return spelled_in_run(c);
  }
}

bool is_word(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const char kHex[] = "0123456789ABCDEF";

// The unsigned type keeps both indexes within 0 to 15; 0x1F becomes "x1F".
std::string hex_byte(unsigned char c) { return {'x', kHex[c >> 4], kHex[c & 15]}; }

// The code point of the UTF-8 sequence at `i` and its length, or 0 when the
// bytes there are not one.
std::size_t utf8_at(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n = b >= 0xF0 && b < 0xF5 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  // The mask keeps the payload bits of the lead byte: for n = 2, 0x7F >> 2 is 0x1F, so C3 A9
  // starts as 3 and ends as (3 << 6) | 0x29 = 0xE9.
  cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Rejects overlong forms, surrogates and values past 0x10FFFF: E0 80 80 would decode to 0, which
  // fits in one byte.
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
    return 0;
  }
  return n;
}

// Writes at least four digits and drops zeros above them: 0xE9 gives "u00E9", 0x1F600 gives
// "u1F600".
std::string code_point(char32_t cp) {
  std::string out = "u";
  bool started = false;
  for (int shift = 20; shift >= 0; shift -= 4) {
    const auto d = (cp >> shift) & 15;
    if (d || started || shift < 16) {
      out += kHex[d];
      started = true;
    }
  }
  return out;
}

// A run of one short operator unit repeated at `i`: its unit length and count.
std::pair<std::size_t, std::size_t> operator_run(std::string_view s, std::size_t i) {
  for (std::size_t len = 1; len <= 3 && i + len <= s.size(); ++len) {
    const std::string_view unit = s.substr(i, len);
    bool operators = true;
    for (char c : unit) operators = operators && spelled_in_run(c) != nullptr;
    // A longer unit would contain the same character, so none can match.
    if (!operators) break;
    std::size_t count = 1;
    while (i + (count + 1) * len <= s.size() && s.substr(i + count * len, len) == unit) ++count;
    if (count >= 3) return {len, count};
  }
  return {0, 0};
}

std::string words_of(std::string_view text, const char* (*spell)(char)) {
  std::vector<std::string> words;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_word(c)) {
      word += static_cast<char>(c);
      ++i;
      continue;
    }
    end_word();
    // Runs are looked for before single marks, and spelled_in_run names their units whatever
    // `spell` is: "(((" becomes "lpar_x3", while a lone "(" adds nothing under `spelled`.
    if (auto [len, count] = operator_run(text, i); count) {
      std::string run;
      for (std::size_t k = 0; k < len; ++k) run += std::string(run.empty() ? "" : "_") + spelled_in_run(text[i + k]);
      words.push_back(run + "_x" + std::to_string(count));
      i += len * count;
    } else if (const char* name = spell(static_cast<char>(c))) {
      words.emplace_back(name);
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      words.push_back(hex_byte(c));
      ++i;
    } else if (c >= 0x80) {
      char32_t cp = 0;
      if (std::size_t n = utf8_at(text, i, cp)) {
        words.push_back(code_point(cp));
        i += n;
      } else {
        words.push_back(hex_byte(c));
        ++i;
      }
    } else {
      ++i;
    }
  }
  end_word();
  std::string out;
  for (const auto& w : words) {
    // The first word is taken whatever its length and trimmed below; later words go in whole or
    // end the name.
    if (!out.empty() && out.size() + 1 + w.size() > kMaxName) break;
    out += (out.empty() ? "" : "_") + w;
  }
  if (out.size() > kMaxName) out.resize(kMaxName);
  return out;
}

}  // namespace

std::string identifier(std::string_view text) {
  std::string out = words_of(text, spelled);
  // A name of digits alone would read as a row's position.
  bool letters = false;
  for (char c : out) letters = letters || (c != '_' && (c < '0' || c > '9'));
  // "1.5" first gives "1_5", which has no letter, so it is spelled again as "1_dot_5".
  if (!letters) out = words_of(text, spelled_always);
  // A text made only of marks without a word, such as "^", is also "empty".
  return out.empty() ? "empty" : out;
}

std::string row_name(std::string_view text, std::size_t index) {
  static std::set<std::string> taken;
  if (index == 0) taken.clear();
  const std::string base = identifier(text);
  std::string name = base;
  // Each candidate is checked against the set, so the texts a, a, a_2 are named a, a_2, a_2_2. The
  // suffix is added after the cut, so a name can exceed kMaxName.
  for (int n = 2; !taken.insert(name).second; ++n) name = base + "_" + std::to_string(n);
  return name;
}

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  const std::string_view shown = text.substr(0, kMaxQuoted);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const char ch = shown[i];
    const auto c = static_cast<unsigned char>(ch);
    char32_t cp = 0;
    // The cut at kMaxQuoted bytes can split a character; its leading bytes then fail to decode and
    // are printed as \x escapes.
    if (const std::size_t n = c >= 0x80 ? utf8_at(shown, i, cp) : 0) {
      out.append(shown.substr(i, n));
      i += n - 1;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  if (shown.size() < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace lumvale::test
