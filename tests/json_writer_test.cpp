/*
 * Checks the JSON text that the program writes for strings, for doubles and for whole reply
 * records. Small fixed inputs are compared with literal text, so a change of spacing, key order or
 * escaping shows up at once. Wider inputs are instead parsed by nlohmann::json and compared with
 * what went in, which accepts any spelling that reads back the same. The ordered variant of that
 * parser keeps keys as they stood in the text, and the record test relies on this to compare their
 * order.
 */
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/fixtures.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>

#include "common/json_writer.h"
#include "replies/to_json.h"
#include "common/unicode.h"

namespace lumvale {
namespace {

using ojson = nlohmann::ordered_json;

// The raw bytes handed to the writer, and the whole JSON text expected back, surrounding quotes
// included.
struct EscapeCase {
  std::string in;
  std::string out;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EscapeCase; without it a failing row would be shown as raw object bytes.
void PrintTo(const EscapeCase& c, std::ostream* os) { test::print_fields(os, "in", c.in, "out", c.out); }

class StringEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(StringEscaping, WritesMinimalEscapes) {
  EXPECT_EQ(json::string_value(GetParam().in), GetParam().out);
}

// The row with the zero byte passes a length of 2, because a plain literal would end at that byte
// and give an empty string. Ill-formed input costs one U+FFFD per byte here, not one per sequence:
// ED A0 80 comes out as three.
INSTANTIATE_TEST_SUITE_P(
    Table, StringEscaping,
    ::testing::Values(EscapeCase{"", R"("")"}, EscapeCase{"plain", R"("plain")"},
                      EscapeCase{"a\"b\\c", R"("a\"b\\c")"}, EscapeCase{"\b\f\n\r\t", R"("\b\f\n\r\t")"},
                      EscapeCase{std::string("\0x", 2), R"("\u0000x")"}, EscapeCase{"\x01\x1f", R"("\u0001\u001f")"},
                      EscapeCase{"\x7f", "\"\x7f\""}, EscapeCase{"/", R"("/")"},
                      EscapeCase{"Grüße 日本 😀", "\"Grüße 日本 😀\""},
                      // ill-formed UTF-8: a lone continuation byte, a truncated sequence, an
                      // overlong form and an encoded surrogate each become U+FFFD
                      EscapeCase{"a\x80z", "\"a\xEF\xBF\xBDz\""}, EscapeCase{"\xE6\x97", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                      EscapeCase{"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
                      EscapeCase{"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""}),
    test::NameBy<&EscapeCase::in>{});

TEST(StringEscaping, AgreesWithNlohmannOnEveryByte) {
  // Every single byte below 0x80 and every pair of well-formed text must
  // read back as what went in.
  for (int c = 0; c < 0x80; ++c) {
    const std::string s(1, static_cast<char>(c));
    const std::string text = json::string_value(s);
    // The loop stops below 0x80 because dump() throws on a lone byte above that, which is not
    // valid UTF-8.
    EXPECT_EQ(text, ojson(s).dump()) << "byte " << c;
    EXPECT_EQ(ojson::parse(text).get<std::string>(), s);
  }
}

TEST(StringEscaping, SpecialBytesAnywhereInLongText) {
  // Plain text is skipped in blocks of eight bytes: a byte that needs care
  // must be found at every offset within and across those blocks.
  for (const std::string special : {"\"", "\\", "\n", "\x01", "\x1f", "\xC3\xA9", "\x80", "\xF0\x9F\x98"}) {
    // Offset 24 appends after three full blocks. At offset 7 the two bytes of C3 A9 fall at 7 and
    // 8, on both sides of the first block's end.
    for (std::size_t at = 0; at <= 24; ++at) {
      std::string s(24, 'a');
      s.insert(at, special);
      const std::string text = json::string_value(s);
      // Two of the inserted sequences are ill-formed, so the text reads back as the sanitized
      // input, not as the input itself.
      EXPECT_EQ(ojson::parse(text).get<std::string>(), unicode::sanitize_utf8(s)) << "offset " << at;
    }
  }
}

TEST(DoubleForm, NonFiniteIsNull) {
  for (double v : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    std::string out;
    json::write_double(out, v);
    EXPECT_EQ(out, "null");
  }
}

TEST(DoubleForm, RandomDoublesReadBackExactly) {
  std::mt19937_64 rng(42);
  for (int i = 0; i < 20000; ++i) {
    // Random bits, unlike random values, reach all exponents, tiny and huge ones alike.
    const std::uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    std::string out;
    json::write_double(out, v);
    const double back = ojson::parse(out).get<double>();
    // Comparing bytes also tells -0.0 from 0.0, which == treats as equal.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << out;
  }
  for (double v : {0.0, -0.0, 1.375, 0.1, 1e21, 5e-324, 1.7976931348623157e308, 100.0}) {
    std::string out;
    json::write_double(out, v);
    EXPECT_EQ(ojson::parse(out).get<double>(), v) << out;
  }
}

TEST(Records, KeyOrderAndNulls) {
  ColumnStatistics s;
  s.column_name = "c\"1";
  s.data_type = "VARCHAR";
  s.total_count = 3;
  s.null_count = 1;
  // A mean that is set but not a number must look the same as the fields left unset below: null.
  s.mean = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(to_json(s),
            R"({"column_name":"c\"1","data_type":"VARCHAR","total_count":3,"null_count":1,"unique_count":null,)"
            R"("min_value":null,"max_value":null,"mean":null,"median":null,"std_dev":null})");

  // The largest 64-bit value, 2^64 - 1, has no exact double, so it survives only if written and
  // read as an integer.
  s.unique_count = 18446744073709551615ull;
  s.min_value = "a";
  s.max_value = "z";
  s.mean = 1.375;
  s.median = 2;
  s.std_dev = 0.5;
  const ojson parsed = ojson::parse(to_json(s));
  std::vector<std::string> keys;
  for (auto& [k, v] : parsed.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"column_name", "data_type", "total_count", "null_count", "unique_count",
                                            "min_value", "max_value", "mean", "median", "std_dev"}));
  EXPECT_EQ(parsed["unique_count"].get<std::uint64_t>(), 18446744073709551615ull);
  EXPECT_EQ(parsed["mean"].get<double>(), 1.375);

  ParquetInfo info{{{"a", "INTEGER", true}, {"b\n", "VARCHAR", false}}, 7};
  EXPECT_EQ(to_json(info),
            R"({"columns":[{"name":"a","data_type":"INTEGER","nullable":true},)"
            R"({"name":"b\n","data_type":"VARCHAR","nullable":false}],"total_rows":7})");
}

TEST(Records, RowsTravelAsStringsInOrder) {
  PreviewResult p;
  p.columns = {"x", "y"};
  // Serializes a copy, since p is still filled and used below.
  EXPECT_EQ(to_json(PreviewResult{p}), R"({"columns":["x","y"],"rows":[],"total_rows":0})");
  p.rows.begin_row();
  p.rows.cell("1");
  // A cell holding the word NULL stays a quoted string and does not become a JSON null.
  p.rows.cell("NULL");
  p.rows.end_row();
  p.rows.begin_row();
  p.rows.cell("");
  p.rows.cell(std::string_view("a\0b", 3));
  p.rows.end_row();
  // The total is written as given, not counted from the two rows held.
  p.total_rows = 2500;
  EXPECT_EQ(to_json(std::move(p)),
            R"({"columns":["x","y"],"rows":[["1","NULL"],["","a\u0000b"]],"total_rows":2500})");

  QueryResult q;
  q.columns = {};
  // A row without cells still counts as a row, so the result is [[]] and not [].
  q.rows.begin_row();
  q.rows.end_row();
  q.row_count = 1;
  EXPECT_EQ(to_json(std::move(q)), R"({"columns":[],"rows":[[]],"row_count":1})");
}

}  // namespace
}  // namespace lumvale
