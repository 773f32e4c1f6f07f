// Any bytes written as a JSON string read back as the same text, with U+FFFD
// where the bytes were not UTF-8; a reply built from them always parses.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "startup/startup.h"
#include "common/json_writer.h"
#include "replies/to_json.h"
#include "common/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::string text = lumvale::json::string_value(bytes);
  auto back = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!back.is_string() || back.get<std::string>() != lumvale::unicode::sanitize_utf8(bytes)) std::abort();

  lumvale::QueryResult q;
  q.columns = {bytes, ""};
  for (std::size_t i = 0; i < 3; ++i) {
    q.rows.begin_row();
    q.rows.cell(bytes.substr(std::min(i, size)));
    q.rows.cell(bytes.substr(0, i));
    q.rows.end_row();
  }
  q.row_count = q.rows.count();
  auto reply = nlohmann::ordered_json::parse(lumvale::to_json(std::move(q)), nullptr, false);
  if (reply.is_discarded() || reply["rows"].size() != 3 || reply["row_count"] != 3) std::abort();

  if (size >= 8) {
    double d;
    std::memcpy(&d, data, sizeof d);
    std::string out;
    lumvale::json::write_double(out, d);
    auto v = nlohmann::ordered_json::parse(out, nullptr, false);
    if (std::isfinite(d) ? !(v.is_number() && v.get<double>() == d) : !v.is_null()) std::abort();
  }

  // The start-up list form accepts any argument.
  const std::string listed = lumvale::format_arg_list({bytes, lumvale::unicode::sanitize_utf8(bytes)});
  if (listed.size() < 2 || listed.front() != '[' || listed.back() != ']') std::abort();
  return 0;
}
