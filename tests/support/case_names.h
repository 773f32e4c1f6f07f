#pragma once
// Test names and failure printouts for tables of cases: a failing row should
// say what was tried, in its name and in its printed parameter.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace lumvale::test {

// An identifier GoogleTest accepts, read off a row's text: letters and digits
// stay, the operators that tell rows apart are spelled out ("star", "plus"),
// a long run of one operator is counted ("slash_star_x20000"), control bytes
// and non-ASCII characters are written by their code, the rest separates words.
// A text without letters spells every mark ("lbrace", "comma"). Long
// texts are cut to their first words; "" is "empty".
std::string identifier(std::string_view text);

// The name of row `index` of a table, made from `text` and unique within the
// table: a name already given gets "_2", "_3"... GoogleTest names the rows of
// one instantiation in order from index 0, once per test of the suite, so a
// row 0 starts a new table.
std::string row_name(std::string_view text, std::size_t index);

// A text in double quotes, on one line: control bytes escaped, UTF-8 as is,
// and a long text cut with its length given.
std::string quoted_text(std::string_view text);

inline std::string text_of(std::string_view s) { return std::string(s); }
inline std::string text_of(const char* s) { return s; }
inline std::string text_of(const std::vector<std::string>& list) {
  if (list.empty()) return "no arguments";
  std::string out;
  for (const auto& s : list) out += (out.empty() ? "" : " ") + s;
  return out;
}

// Names each row by the texts of the given fields, joined; with no field, by
// the row itself (a table of plain texts).
template <auto... Fields>
struct NameBy {
  template <class T>
  std::string operator()(const ::testing::TestParamInfo<T>& info) const {
    if constexpr (sizeof...(Fields) == 0) {
      return row_name(text_of(info.param), info.index);
    } else {
      std::string text;
      ((text += (text.empty() ? "" : " ") + text_of(info.param.*Fields)), ...);
      return row_name(text, info.index);
    }
  }
};

inline void print_value(std::ostream& os, std::string_view s) { os << quoted_text(s); }
inline void print_value(std::ostream& os, const char* s) { os << quoted_text(s); }
inline void print_value(std::ostream& os, const std::string& s) { os << quoted_text(s); }
inline void print_value(std::ostream& os, bool b) { os << (b ? "true" : "false"); }
template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
void print_value(std::ostream& os, T v) {
  if constexpr (std::is_floating_point_v<T>) {
    // Enough digits that two different doubles never print alike.
    const auto precision = os.precision(17);
    os << v;
    os.precision(precision);
  } else {
    os << +v;
  }
}

template <class T>
void print_value(std::ostream& os, const std::optional<T>& v) {
  if (v) {
    print_value(os, *v);
  } else {
    os << "none";
  }
}
inline void print_value(std::ostream& os, const std::vector<std::string>& list) {
  os << '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) os << ", ";
    os << quoted_text(list[i]);
  }
  os << ']';
}

// Prints a row as {field: value, ...} from name, value pairs.
template <class... Pairs>
void print_fields(std::ostream* os, const Pairs&... pairs);

namespace detail {
inline void print_pairs(std::ostream&, bool) {}
template <class V, class... Rest>
void print_pairs(std::ostream& os, bool first, const char* name, const V& value, const Rest&... rest) {
  if (!first) os << ", ";
  os << name << ": ";
  print_value(os, value);
  print_pairs(os, false, rest...);
}
}  // namespace detail

template <class... Pairs>
void print_fields(std::ostream* os, const Pairs&... pairs) {
  *os << '{';
  detail::print_pairs(*os, true, pairs...);
  *os << '}';
}

}  // namespace lumvale::test
